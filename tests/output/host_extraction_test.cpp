// Host extraction through its two builders. One table of flagged entries,
// written as the scanner keeps them (address, blank, nodelist line with its
// line feed), states the node lines each entry must give; the route lines
// and the counters follow from the same table, one route line per node
// line. Every expected line was worked out by hand from the extraction
// rules, not taken from a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/host_extraction.h"
#include "output/line_builders.h"

namespace {

const std::string domain = "@fidonet";

struct ExtractionCase {
  const char* what;
  std::string address;  // field 0 of the entry
  std::string entry;
  std::vector<std::string> node_lines;
};

const std::vector<ExtractionCase>& cases() {
  static const std::vector<ExtractionCase> table = {
      {"ordinary node, IBN with a dotted host: comment is the sysop, lowercased by the walk",
       "2:999/123",
       "2:999/123 ,123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\n",
       {"node 2:999/123@fidonet bbs.host.example - # jane_doe\n"}},
      {"ordinary node, dotted system name and a bare IBN: the sysop keeps its letter case",
       "2:999/124",
       "2:999/124 ,124,bbs.other.example,Town,Joe_Bloggs,-Unpublished-,300,CM,IBN\n",
       {"node 2:999/124@fidonet bbs.other.example - # Joe_Bloggs\n"}},
      {"host entry with INA: one line from the host step, the ordinary walk finds nothing more",
       "2:999/0",
       "2:999/0 Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM,INA:gate.host.example\n",
       {"node 2:999/0@fidonet gate.host.example - # ann_smith\n"}},
      {"zone entry: only dotted hosts, undotted flags are consumed and not seen again",
       "2:2/0",
       "2:2/0 Zone,2,Europe_Zone,Somewhere,Zed_Coord,-Unpublished-,300,CM,"
       "IBN:zone.example,INA:zonegate,IBN:24555,INA:Zone-Ina.Example:24554\n",
       {"node 2:2/0@fidonet zone.example - # zed_coord\n",
        "node 2:2/0@fidonet zone-ina.example - # zed_coord\n"}},
      {"region entry: any host but a port only; an empty IBN host gives nothing",
       "2:24/0",
       "2:24/0 Region,24,Region_24,Berlin,Rita_Region,-Unpublished-,300,CM,"
       "IBN:24555,INA:Region.Example,IBN:\n",
       {"node 2:24/0@fidonet region.example - # rita_region\n"}},
      {"host entry with IBN port only: digits are no host, nothing",
       "2:998/0",
       "2:998/0 Host,998,Net_998,City,Hal_Host,-Unpublished-,300,CM,IBN:24555\n",
       {}},
      {"hub entry with IBN port only: digits are no host, nothing",
       "2:998/100",
       "2:998/100 Hub,100,Hub_100,Village,Hugo_Hub,-Unpublished-,300,CM,IBN:24555\n",
       {}},
      {"pvt entry: ordinary walk (IBN comment location, INA comment sysop), then the system name",
       "2:998/200",
       "2:998/200 Pvt,200,Pvt.Example.Net,Town,Paul_Pvt,-Unpublished-,300,CM,"
       "IBN:pvt-ibn.example,INA:pvt-ina.example\n",
       {"node 2:998/200@fidonet pvt-ibn.example - # town\n",
        "node 2:998/200@fidonet pvt-ina.example - # paul_pvt\n",
        "node 2:998/200@fidonet pvt.example.net - # paul_pvt\n"}},
      {"pvt entry: IBN port only gives nothing, INA with an underscored location takes it",
       "2:998/201",
       "2:998/201 Pvt,201,Private_Box,New_Town,Pat_Pvt,-Unpublished-,300,CM,"
       "IBN:24555,INA:box.example\n",
       {"node 2:998/201@fidonet box.example - # new_town\n"}},
      {"down entry: nothing, whatever it carries",
       "2:998/65555",
       "2:998/65555 Down,77,Down.Example.Org,Town,Dan_Down,-Unpublished-,300,CM,"
       "IBN:down.example\n",
       {}},
      {"hold entry: nothing, whatever it carries",
       "2:998/65555",
       "2:998/65555 Hold,78,Hold_BBS,Town,Hol_Hold,-Unpublished-,300,CM,INA:hold.example\n",
       {}},
      {"ordinary node, dotted system name: its own host only, the IBN flag is not looked at",
       "2:998/125",
       "2:998/125 ,125,Mail.Example.Org,Town,Mary_Mail,-Unpublished-,300,CM,"
       "IBN:other.example\n",
       {"node 2:998/125@fidonet mail.example.org - # Mary_Mail\n"}},
      {"ordinary node, dotted system name with underscore: nothing, flags not walked",
       "2:998/126",
       "2:998/126 ,126,my.bbs_name,Town,Mike_Name,-Unpublished-,300,CM,IBN:flag.example\n",
       {}},
      {"ordinary node, IBN port only: nothing",
       "2:998/127",
       "2:998/127 ,127,Port_Only,Town,Pete_Port,-Unpublished-,300,CM,IBN:24555\n",
       {}},
      {"ordinary node, INA host:port: the host without port, sysop with underscore as comment",
       "2:998/128",
       "2:998/128 ,128,Ina_Port,Town,Ivy_Ina,-Unpublished-,300,CM,INA:host.example:24554\n",
       {"node 2:998/128@fidonet host.example - # ivy_ina\n"}},
      {"ordinary node, IBN and INA: two lines in flag order; INA takes the phone field",
       "2:998/129",
       "2:998/129 ,129,Both_Flags,Town,Bob,49-30-1234567,300,CM,IBN:x.example,INA:x.example\n",
       {"node 2:998/129@fidonet x.example - # bob\n",
        "node 2:998/129@fidonet x.example - # 49-30-1234567\n"}},
      {"ordinary node, INA host without a dot is taken; sysop without underscore",
       "2:998/136",
       "2:998/136 ,136,Ina_Plain,Town,Sam,-Unpublished-,300,CM,INA:inagate\n",
       {"node 2:998/136@fidonet inagate - # -unpublished-\n"}},
      {"flags are looked for from field 3 on: a system name written like a flag is none",
       "2:998/137",
       "2:998/137 ,137,INA:Gateway,Town,Gus_Gate,-Unpublished-,300,CM\n",
       {}},
      {"INA and IBN with nothing after the colon: nothing, no host of an earlier flag",
       "2:998/134",
       "2:998/134 ,134,Empty_Flags,Town,Eve_Empty,-Unpublished-,300,CM,INA:,IBN:\n",
       {}},
      {"pvt entry whose system name begins with a dash: nothing, binkd reads it as an option",
       "1337:1/106",
       "1337:1/106 Pvt,106,-.sOUNDGARDEn.-,Zoetermeer_Netherlands,Marco_Reparon,-Unpublished-,"
       "9600,CM,ITN,INA,IBN,U,MY\n",
       {}},
      {"ordinary node whose system name begins with a dash: nothing, flags not walked",
       "2:998/141",
       "2:998/141 ,141,-Dash.Example,Town,Dora_Dash,-Unpublished-,300,CM,IBN:flag.example\n",
       {}},
      {"flag hosts with a leading dash, a quote or a backslash are left out, the walk goes on",
       "2:998/142",
       "2:998/142 ,142,Odd_Hosts,Town,Olga_Odd,-Unpublished-,300,CM,IBN:-dash.example,"
       "INA:-ina.example,IBN:\"quote.example,INA:quote\".example,IBN:back\\slash.example,"
       "INA:end.example\\,INA:in-dash.example\n",
       {"node 2:998/142@fidonet in-dash.example - # olga_odd\n"}},
      {"ordinary node whose system name holds a double quote: nothing",
       "2:998/143",
       "2:998/143 ,143,Bbs\"Name.Example,Town,Quinn,-Unpublished-,300,CM,IBN\n",
       {}},
      {"pvt entry whose system name holds a backslash: nothing",
       "2:998/144",
       "2:998/144 Pvt,144,Pvt\\Box.Example,Hamlet,Pia_Pvt,-Unpublished-,300,CM\n",
       {}},
      {"INA with digits only is a port, not a host; digits with dots are an address",
       "2:998/145",
       "2:998/145 ,145,Ina_Port,Town,Ian,-Unpublished-,300,CM,INA:24555,INA:10.0.0.1,"
       "IBN:192.168.1.1:24554\n",
       {"node 2:998/145@fidonet 10.0.0.1 - # -unpublished-\n",
        "node 2:998/145@fidonet 192.168.1.1 - # ian\n"}},
      {"pvt entry with INA port only: nothing",
       "2:998/146",
       "2:998/146 Pvt,146,Pvt_Port,Hamlet,Pia_Pvt,-Unpublished-,300,CM,INA:24554\n",
       {}},
      {"short entry ending in the system name: missing sysop reads empty, no line feed inside",
       "2:998/130",
       "2:998/130 ,130,Short.Example.Net\n",
       {"node 2:998/130@fidonet short.example.net - # \n"}},
      {"short entry ending in the sysop: no line feed inside the line",
       "2:998/131",
       "2:998/131 ,131,Sysop.Example.Net,Town,Sid_Sysop\n",
       {"node 2:998/131@fidonet sysop.example.net - # Sid_Sysop\n"}},
      {"short pvt entry ending in its system name: missing sysop reads empty",
       "2:998/132",
       "2:998/132 Pvt,132,Pvt.Short.Example\n",
       {"node 2:998/132@fidonet pvt.short.example - # \n"}},
      {"blank inside the location: fields move up, 'York' is field 4 and the sysop field 5",
       "2:998/135",
       "2:998/135 ,135,Big_BBS,New York,Nina_York,-Unpublished-,300,CM,"
       "IBN:ny.example,INA:ny.example\n",
       {"node 2:998/135@fidonet ny.example - # york\n",
        "node 2:998/135@fidonet ny.example - # nina_york\n"}},
  };
  return table;
}

std::vector<FlaggedEntry> all_entries() {
  std::vector<FlaggedEntry> entries;
  for (const ExtractionCase& c : cases()) {
    entries.push_back(c.entry);
  }
  return entries;
}

std::string route_line(const std::string& address) {
  return address + ".0 " + address + ".* \n";
}

TEST(HostExtraction, EachEntryGivesItsNodeLines) {
  for (const ExtractionCase& c : cases()) {
    SCOPED_TRACE(c.what);
    LineList lines;
    RunCounters counters;
    build_node_lines({c.entry}, domain, lines, counters);
    EXPECT_EQ(lines, c.node_lines);
    EXPECT_EQ(counters.node_lines, static_cast<int>(c.node_lines.size()));
  }
}

TEST(HostExtraction, EachEntryGivesOneRouteLinePerNodeLine) {
  for (const ExtractionCase& c : cases()) {
    SCOPED_TRACE(c.what);
    LineList lines;
    RunCounters counters;
    build_route_lines({c.entry}, lines, counters);
    EXPECT_EQ(lines, LineList(c.node_lines.size(), route_line(c.address)));
    EXPECT_EQ(counters.route_lines, static_cast<int>(c.node_lines.size()));
  }
}

// All entries in one run: nothing of one entry (a field, a host) may reach
// the next one.
TEST(HostExtraction, WholeTableInOneRun) {
  LineList expected_nodes;
  LineList expected_routes;
  for (const ExtractionCase& c : cases()) {
    for (const std::string& line : c.node_lines) {
      expected_nodes.push_back(line);
      expected_routes.push_back(route_line(c.address));
    }
  }
  const std::vector<FlaggedEntry> entries = all_entries();
  LineList nodes;
  LineList routes;
  RunCounters counters;
  counters.total_entries = 500;
  counters.flagged_entries = 40;
  build_node_lines(entries, domain, nodes, counters);
  EXPECT_EQ(counters.route_lines, 0);
  build_route_lines(entries, routes, counters);
  EXPECT_EQ(nodes, expected_nodes);
  EXPECT_EQ(routes, expected_routes);
  EXPECT_EQ(counters.node_lines, static_cast<int>(expected_nodes.size()));
  EXPECT_EQ(counters.route_lines, static_cast<int>(expected_routes.size()));
  EXPECT_EQ(counters.total_entries, 500);
  EXPECT_EQ(counters.flagged_entries, 40);
}

// The lowercasing and colon replacement of one builder never reach the
// entries or the other builder, in either order.
TEST(HostExtraction, BuildersWorkOnTheirOwnCopies) {
  const std::vector<FlaggedEntry> original = all_entries();
  std::vector<FlaggedEntry> entries = original;

  LineList nodes_first;
  LineList routes_second;
  RunCounters counters;
  build_node_lines(entries, domain, nodes_first, counters);
  EXPECT_EQ(entries, original);
  build_route_lines(entries, routes_second, counters);
  EXPECT_EQ(entries, original);
  EXPECT_EQ(routes_second.size(), nodes_first.size());
  EXPECT_EQ(counters.route_lines, counters.node_lines);

  LineList routes_first;
  LineList nodes_second;
  RunCounters again;
  build_route_lines(entries, routes_first, again);
  build_node_lines(entries, domain, nodes_second, again);
  EXPECT_EQ(entries, original);
  EXPECT_EQ(routes_first, routes_second);
  EXPECT_EQ(nodes_second, nodes_first);
}

TEST(HostExtraction, LongDomainAndHostAreNeverCut) {
  const std::string long_domain = "@" + std::string(299, 'd');
  const std::string long_host = std::string(200, 'h') + ".example";
  const std::string entry =
      "2:998/140 ,140,Long_Host,Town,Lou_Long,-Unpublished-,300,CM,IBN:" + long_host + "\n";
  LineList lines;
  RunCounters counters;
  build_node_lines({entry}, long_domain, lines, counters);
  const std::string expected = "node 2:998/140" + long_domain + " " + long_host + " - # lou_long\n";
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0], expected);
  EXPECT_GT(lines[0].size(), 500U);
}

// extract_hosts itself: the emission order and the fields passed along,
// field 0 being the address.
TEST(HostExtraction, EmitReceivesAddressHostAndComment) {
  const std::string entry =
      "2:998/129 ,129,Both_Flags,Town,Bob,49-30-1234567,300,CM,"
      "IBN:X.Example,INA:y.example:24554\n";
  std::vector<std::string> seen;
  ExtractionScratch scratch;
  extract_hosts(
      entry,
      [&seen](const std::vector<TextSpan>& fields, std::string_view host,
              std::string_view comment) {
        seen.push_back(std::string(field_at(fields, 0).view()) + "|" + std::string(host) + "|" +
                       std::string(comment));
      },
      scratch);
  EXPECT_EQ(seen, (std::vector<std::string>{"2:998/129|x.example|bob",
                                            "2:998/129|y.example|49-30-1234567"}));
}

}  // namespace
