/*
 * Checks the name rules for finding a nodelist's diffs, using directory entries held in memory. A
 * name first has to yield a day number, then the diffs are filtered from the entries by a word and
 * by that day. The last tests cover looking up a name in the entries and building the name of the
 * list a diff produces.
 */
#include "nodelist/nodediff_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::DirEntry;

// The range is 1 to 366, and day 0 is the answer for every name without a valid day. Leading zeros
// count as digits, so 003 is day 3 but 0129 has four digits and gives 0.
TEST(NodediffSearch, ADayNumberIsOneToThreeDigitsEndingTheName) {
  const struct {
    const char* name;
    int day;
  } cases[] = {
      {"NODEDIFF.129", 129},   {"nodediff.003", 3}, {"nodediff.3", 3},    {"NODEDIFF.366", 366},
      {"NODEDIFF.367", 0},     {"NODEDIFF.000", 0}, {"NODEDIFF.0129", 0}, {"NODEDIFF.Z29", 0},
      {"NODEDIFF.A29", 0},     {"nodediff.12a", 0}, {"nodediff.+12", 0},  {"nodediff. 12", 0},
      {"nodediff.129.bak", 0}, {"nodediff", 0},     {"nodediff.", 0},     {"a.b/nodediff", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nodediff_day_of(c.name), c.day) << c.name;
  }
}

TEST(NodediffSearch, TheDiffsAreTheNamesWithTheWordAndADay) {
  const std::vector<DirEntry> entries = {
      {"NODELIST.122", 2026},          {"NODEDIFF.129", 2026}, {"nodediff.136", 2025},
      {"NODEDIFF.Z43", 2026},          {"NodeDiff.txt", 2026}, {"mynodediffs.150", 2024},
      {"FSXDIFF.129", 2026},           {"nodedif.129", 2026},  {"FSXNET.122", 2026},
      {"nodelist-nodediff.140", 2026},
  };
  const auto names = [](const std::vector<NodediffFile>& diffs) {
    std::vector<std::string> found;
    for (const NodediffFile& diff : diffs) {
      found.push_back(diff.name + " " + std::to_string(diff.day) + " " +
                      std::to_string(diff.write_year));
    }
    return found;
  };
  // Letter case does not matter and the word may stand inside a longer name, as in
  // mynodediffs.150. nodelist-nodediff.140 is left out because it also contains the list's word.
  // The results keep the order of the entries.
  EXPECT_EQ(names(find_nodediffs(entries, "nodediff", "nodelist")),
            (std::vector<std::string>{"NODEDIFF.129 129 2026", "nodediff.136 136 2025",
                                      "mynodediffs.150 150 2024"}));
  EXPECT_EQ(names(find_nodediffs(entries, "fsxdiff", "fsxnet")),
            (std::vector<std::string>{"FSXDIFF.129 129 2026"}));
  // A word that the lists' names contain too finds no list as a diff.
  EXPECT_EQ(names(find_nodediffs(entries, "fsx", "fsxnet")),
            (std::vector<std::string>{"FSXDIFF.129 129 2026"}));
  EXPECT_TRUE(find_nodediffs(entries, "fsxnet", "fsxnet").empty());
  EXPECT_TRUE(find_nodediffs({}, "nodediff", "nodelist").empty());
}

TEST(NodediffSearch, ANameFindsItsEntryAsThePlatformFindsAFile) {
  const std::vector<DirEntry> entries = {
      {"nodelist.129", 2025}, {"NODELIST.129", 2026}, {"NodeList.136", 2024}, {"NODELIST.1", 1}};
  const auto found = [&entries](const std::string& name) {
    const DirEntry* entry = entry_named(entries, name);
    return entry == nullptr ? std::string("(none)") : entry->name;
  };
  EXPECT_EQ(found("nodelist.129"), "nodelist.129");
  EXPECT_EQ(found("NODELIST.129"), "NODELIST.129");
  // Of the names that differ in letter case alone, the first in byte order.
  EXPECT_EQ(found("Nodelist.129"), "NODELIST.129");
  // With no exact match, a name differing only in letter case is taken.
  EXPECT_EQ(found("NODELIST.136"), "NodeList.136");
  EXPECT_EQ(found("NODELIST.143"), "(none)");
  // The day is compared as text, so 01 does not find the entry ending in 1.
  EXPECT_EQ(found("NODELIST.01"), "(none)");
}

// The old ending is replaced whole, even one of four digits, and the day is padded to three: day 3
// after nodelist.362 gives nodelist.003.
TEST(NodediffSearch, TheNewListIsNamedAfterTheOldOneWithTheDiffsDay) {
  EXPECT_EQ(next_list_name("NODELIST.122", 129), "NODELIST.129");
  EXPECT_EQ(next_list_name("nodelist.362", 3), "nodelist.003");
  EXPECT_EQ(next_list_name("NodeList.045", 52), "NodeList.052");
  EXPECT_EQ(next_list_name("FSXNET.122", 129), "FSXNET.129");
  EXPECT_EQ(next_list_name("NODELIST.0122", 366), "NODELIST.366");
}

}  // namespace
