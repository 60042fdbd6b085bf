// The output texts that the program writes: built entry by entry for both
// files as the scanner hands the entries over, they must be exactly the node lines and the route
// lines of the two list builders run together, with the same counts, whatever mix of entries comes
// in, and whichever of the two texts is asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/line_builders.h"

namespace {

const std::string domain = "@fidonet";

// Entries as the scanner keeps them: several findings in one entry, none at
// all, every structure keyword, a system name that is a host, a line piece
// without line feed, and an entry whose lines are far longer than the entry
// itself (many findings, a long domain added to each).
std::vector<FlaggedEntry> mixed_entries() {
  std::string many_flags = "2:998/150 ,150,Many,Town,Mo_Many,-Unpublished-,300";
  for (int i = 0; i < 30; ++i) {
    many_flags += ",IBN:h" + std::to_string(i) + ".example";
  }
  many_flags += "\n";
  return {
      "2:2/0 Zone,2,Europe,Somewhere,Zed_Coord,-Unpublished-,300,CM,IBN:zone.example,"
      "INA:Zone-Ina.Example:24554\n",
      "2:24/0 Region,24,Region_24,Berlin,Rita_Region,-Unpublished-,300,IBN:24555,INA:r.example\n",
      "2:999/0 Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM,INA:gate.host.example\n",
      "2:999/100 Hub,100,Hub_100,Village,Hugo_Hub,-Unpublished-,300,CM,IBN:24555\n",
      "2:999/123 ,123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\n",
      "2:999/124 ,124,bbs.other.example,Town,Joe_Bloggs,-Unpublished-,300,CM,IBN\n",
      "2:999/125 ,125,No_Host,Town,Nick_None,-Unpublished-,300,CM,IBN\n",
      "2:999/130 Pvt,130,pvt.example,Town,Pat_Pvt,-Unpublished-,300,INA:p.example,IBN\n",
      "2:999/65555 Down,131,Gone,Town,Dan_Down,-Unpublished-,300,IBN:down.example\n",
      "2:999/140 ,140,Piece,Town,Pia_Piece,-Unpublished-,300,INA:piece.example",
      many_flags,
  };
}

std::string joined(const LineList& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
  }
  return text;
}

// The entries handed over one by one, as a scan does.
void build_output_texts(const std::vector<FlaggedEntry>& entries, const std::string& domainname,
                        std::string* node_text, std::string* route_text, RunCounters& counters) {
  ExtractionScratch scratch;
  for (const FlaggedEntry& entry : entries) {
    add_output_lines(entry, domainname, node_text, route_text, counters, scratch);
  }
}

TEST(OutputTexts, BothTextsAreTheListsRunTogether) {
  const std::vector<FlaggedEntry> entries = mixed_entries();
  const std::string long_domain = "@" + std::string(200, 'd');
  for (const std::string& dom : {domain, long_domain}) {
    LineList node_lines;
    LineList route_lines;
    RunCounters by_lists;
    build_node_lines(entries, dom, node_lines, by_lists);
    build_route_lines(entries, route_lines, by_lists);
    ASSERT_GT(node_lines.size(), entries.size());  // the table has entries with several findings

    std::string node_text;
    std::string route_text;
    RunCounters by_texts;
    build_output_texts(entries, dom, &node_text, &route_text, by_texts);
    EXPECT_EQ(node_text, joined(node_lines));
    EXPECT_EQ(route_text, joined(route_lines));
    EXPECT_EQ(by_texts.node_lines, by_lists.node_lines);
    EXPECT_EQ(by_texts.route_lines, by_lists.route_lines);
  }
}

TEST(OutputTexts, OnlyTheTextAskedForIsBuiltAndCounted) {
  const std::vector<FlaggedEntry> entries = mixed_entries();
  LineList node_lines;
  LineList route_lines;
  RunCounters by_lists;
  build_node_lines(entries, domain, node_lines, by_lists);
  build_route_lines(entries, route_lines, by_lists);

  std::string node_text;
  RunCounters nodes_only;
  build_output_texts(entries, domain, &node_text, nullptr, nodes_only);
  EXPECT_EQ(node_text, joined(node_lines));
  EXPECT_EQ(nodes_only.node_lines, by_lists.node_lines);
  EXPECT_EQ(nodes_only.route_lines, 0);

  std::string route_text;
  RunCounters routes_only;
  build_output_texts(entries, domain, nullptr, &route_text, routes_only);
  EXPECT_EQ(route_text, joined(route_lines));
  EXPECT_EQ(routes_only.node_lines, 0);
  EXPECT_EQ(routes_only.route_lines, by_lists.route_lines);
}

TEST(OutputTexts, AppendsToWhatTheTextsHoldAndLeavesTheEntries) {
  const std::vector<FlaggedEntry> original = mixed_entries();
  const std::vector<FlaggedEntry> entries = original;
  std::string node_text = "earlier\n";
  std::string route_text = "earlier\n";
  RunCounters counters;
  counters.node_lines = 3;
  build_output_texts(entries, domain, &node_text, &route_text, counters);
  EXPECT_EQ(entries, original);

  LineList node_lines;
  LineList route_lines;
  RunCounters by_lists;
  build_node_lines(entries, domain, node_lines, by_lists);
  build_route_lines(entries, route_lines, by_lists);
  EXPECT_EQ(node_text, "earlier\n" + joined(node_lines));
  EXPECT_EQ(route_text, "earlier\n" + joined(route_lines));
  EXPECT_EQ(counters.node_lines, 3 + by_lists.node_lines);
}

TEST(OutputTexts, NoEntriesGiveEmptyTexts) {
  std::string node_text;
  std::string route_text;
  RunCounters counters;
  build_output_texts({}, domain, &node_text, &route_text, counters);
  EXPECT_EQ(node_text, "");
  EXPECT_EQ(route_text, "");
  EXPECT_EQ(counters.node_lines, 0);
  EXPECT_EQ(counters.route_lines, 0);
}

}  // namespace
