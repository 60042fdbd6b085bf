// Host extraction as the program runs it: each flagged entry, given as
// the scanner hands it on (address, and the nodelist line with its line
// feed), goes through extract_hosts into the writer of the output lines.
// One table states the node lines each entry must give; the route lines
// follow from it, one per node line with the same address. Every expected
// line was worked out by hand from the extraction rules, not taken from a
// run.
#include "output/host_extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output_lines.h"
#include "support/collecting_sink.h"
#include "support/written_entries.h"

namespace {

using test_support::write_entries;
using test_support::WrittenLines;

// The name begins with its '@' because it follows the address without a blank in a node line. The
// expected lines in the table spell "@fidonet" out by hand, and route_line_of searches for this
// constant to find where an address ends, so a change here means changing the table as well.
const std::string domain = "@fidonet";

// One entry with the node lines it must give. The table fills the members by position, so their
// order must stay as it is. The tests hand whole cases to write_entries, with the expected lines
// still in them.
struct ExtractionCase {
  // Shown by SCOPED_TRACE when an expectation fails, so that the failing entry can be told from
  // the others in the loop.
  const char* what;
  // It becomes field 0 of the entry. A blank in it splits it: "2:999/12 3" gives field 0
  // "2:999/12" and field 1 "3", which moves the fields of the line up by one.
  std::string address;
  // It begins with the entry's keyword, such as "Pvt", or with the comma alone for an ordinary
  // node. In the table it ends in its line feed, which must not turn up inside a comment or host
  // when the entry stops early.
  std::string line;
  // Complete lines in the order of writing, each with its own line feed, since they are compared
  // as one joined text. An empty list is an expectation too: the entry must give neither a node
  // line nor a route line.
  std::vector<std::string> node_lines;
};

// To work out a new case, count the fields from the address as 0. In
// ",129,Both_Flags,Town,Bob,49-30-1234567" the sysop is field 4 and the phone field 5; a keyword
// in front, as in "Pvt,200,...", moves the location to 4 and the sysop to 5. In the ordinary walk
// IBN takes field 4 as its comment. INA takes field 4 if that holds an underscore, as "Ivy_Ina"
// does, and otherwise field 5, so that "Bob" is passed over for "49-30-1234567".
const std::vector<ExtractionCase>& cases() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for the tests. Some addresses stand in more than one case, for example 2:2/0 and 2:999/0, and
  // each case still expects its own lines: entries with the same address are not merged in the run
  // over the whole table.
  static const std::vector<ExtractionCase> table = {
      {"ordinary node, IBN with a dotted host: comment is the sysop, lowercased by the walk",
       "2:999/123",
       ",123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\n",
       {"node 2:999/123@fidonet bbs.host.example - # jane_doe\n"}},
      {"ordinary node, dotted system name and a bare IBN: the sysop keeps its letter case",
       "2:999/124",
       ",124,bbs.other.example,Town,Joe_Bloggs,-Unpublished-,300,CM,IBN\n",
       {"node 2:999/124@fidonet bbs.other.example - # Joe_Bloggs\n"}},
      {"host entry with INA: one line from the host step, the ordinary walk finds nothing more",
       "2:999/0",
       "Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM,INA:gate.host.example\n",
       {"node 2:999/0@fidonet gate.host.example - # ann_smith\n"}},
      {"zone entry: only dotted hosts, undotted flags are consumed and not seen again",
       "2:2/0",
       "Zone,2,Europe_Zone,Somewhere,Zed_Coord,-Unpublished-,300,CM,"
       "IBN:zone.example,INA:zonegate,IBN:24555,INA:Zone-Ina.Example:24554\n",
       {"node 2:2/0@fidonet zone.example - # zed_coord\n",
        "node 2:2/0@fidonet zone-ina.example - # zed_coord\n"}},
      {"region entry: any host but a port only; an empty IBN host gives nothing",
       "2:24/0",
       "Region,24,Region_24,Berlin,Rita_Region,-Unpublished-,300,CM,"
       "IBN:24555,INA:Region.Example,IBN:\n",
       {"node 2:24/0@fidonet region.example - # rita_region\n"}},
      {"host entry with IBN port only: digits are no host, nothing",
       "2:998/0",
       "Host,998,Net_998,City,Hal_Host,-Unpublished-,300,CM,IBN:24555\n",
       {}},
      {"hub entry with IBN port only: digits are no host, nothing",
       "2:998/100",
       "Hub,100,Hub_100,Village,Hugo_Hub,-Unpublished-,300,CM,IBN:24555\n",
       {}},
      {"pvt entry: ordinary walk (IBN comment location, INA comment sysop), then the system name",
       "2:998/200",
       "Pvt,200,Pvt.Example.Net,Town,Paul_Pvt,-Unpublished-,300,CM,"
       "IBN:pvt-ibn.example,INA:pvt-ina.example\n",
       {"node 2:998/200@fidonet pvt-ibn.example - # town\n",
        "node 2:998/200@fidonet pvt-ina.example - # paul_pvt\n",
        "node 2:998/200@fidonet pvt.example.net - # paul_pvt\n"}},
      {"pvt entry: IBN port only gives nothing, INA with an underscored location takes it",
       "2:998/201",
       "Pvt,201,Private_Box,New_Town,Pat_Pvt,-Unpublished-,300,CM,"
       "IBN:24555,INA:box.example\n",
       {"node 2:998/201@fidonet box.example - # new_town\n"}},
      {"down entry: nothing, whatever it carries",
       "2:998/65555",
       "Down,77,Down.Example.Org,Town,Dan_Down,-Unpublished-,300,CM,"
       "IBN:down.example\n",
       {}},
      {"hold entry: nothing, whatever it carries",
       "2:998/65555",
       "Hold,78,Hold_BBS,Town,Hol_Hold,-Unpublished-,300,CM,INA:hold.example\n",
       {}},
      {"ordinary node, dotted system name: its own host only, the IBN flag is not looked at",
       "2:998/125",
       ",125,Mail.Example.Org,Town,Mary_Mail,-Unpublished-,300,CM,"
       "IBN:other.example\n",
       {"node 2:998/125@fidonet mail.example.org - # Mary_Mail\n"}},
      {"ordinary node, dotted system name with underscore: nothing, flags not walked",
       "2:998/126",
       ",126,my.bbs_name,Town,Mike_Name,-Unpublished-,300,CM,IBN:flag.example\n",
       {}},
      {"ordinary node, IBN port only: nothing",
       "2:998/127",
       ",127,Port_Only,Town,Pete_Port,-Unpublished-,300,CM,IBN:24555\n",
       {}},
      {"ordinary node, INA host:port: the host without port, sysop with underscore as comment",
       "2:998/128",
       ",128,Ina_Port,Town,Ivy_Ina,-Unpublished-,300,CM,INA:host.example:24554\n",
       {"node 2:998/128@fidonet host.example - # ivy_ina\n"}},
      {"ordinary node, IBN and INA: two lines in flag order; INA takes the phone field",
       "2:998/129",
       ",129,Both_Flags,Town,Bob,49-30-1234567,300,CM,IBN:x.example,INA:x.example\n",
       {"node 2:998/129@fidonet x.example - # bob\n",
        "node 2:998/129@fidonet x.example - # 49-30-1234567\n"}},
      {"ordinary node, INA host without a dot is taken; sysop without underscore",
       "2:998/136",
       ",136,Ina_Plain,Town,Sam,-Unpublished-,300,CM,INA:inagate\n",
       {"node 2:998/136@fidonet inagate - # -unpublished-\n"}},
      {"flags are looked for from field 3 on: a system name written like a flag is none",
       "2:998/137",
       ",137,INA:Gateway,Town,Gus_Gate,-Unpublished-,300,CM\n",
       {}},
      {"INA and IBN with nothing after the colon: nothing, no host of an earlier flag",
       "2:998/134",
       ",134,Empty_Flags,Town,Eve_Empty,-Unpublished-,300,CM,INA:,IBN:\n",
       {}},
      {"pvt entry whose system name begins with a dash: nothing, binkd reads it as an option",
       "1337:1/106",
       "Pvt,106,-.sOUNDGARDEn.-,Zoetermeer_Netherlands,Marco_Reparon,-Unpublished-,"
       "9600,CM,ITN,INA,IBN,U,MY\n",
       {}},
      {"ordinary node whose system name begins with a dash: nothing, flags not walked",
       "2:998/141",
       ",141,-Dash.Example,Town,Dora_Dash,-Unpublished-,300,CM,IBN:flag.example\n",
       {}},
      {"flag hosts with a leading dash, a quote or a backslash are left out, the walk goes on",
       "2:998/142",
       ",142,Odd_Hosts,Town,Olga_Odd,-Unpublished-,300,CM,IBN:-dash.example,"
       "INA:-ina.example,IBN:\"quote.example,INA:quote\".example,IBN:back\\slash.example,"
       "INA:end.example\\,INA:in-dash.example\n",
       {"node 2:998/142@fidonet in-dash.example - # olga_odd\n"}},
      {"ordinary node whose system name holds a double quote: nothing",
       "2:998/143",
       ",143,Bbs\"Name.Example,Town,Quinn,-Unpublished-,300,CM,IBN\n",
       {}},
      {"pvt entry whose system name holds a backslash: nothing",
       "2:998/144",
       "Pvt,144,Pvt\\Box.Example,Hamlet,Pia_Pvt,-Unpublished-,300,CM\n",
       {}},
      {"INA with digits only is a port, not a host; digits with dots are an address",
       "2:998/145",
       ",145,Ina_Port,Town,Ian,-Unpublished-,300,CM,INA:24555,INA:10.0.0.1,"
       "IBN:192.168.1.1:24554\n",
       {"node 2:998/145@fidonet 10.0.0.1 - # -unpublished-\n",
        "node 2:998/145@fidonet 192.168.1.1 - # ian\n"}},
      // A flag host that begins with '[': an IPv6 address in brackets, its
      // port dropped, host-like without a dot; anything else no host.
      {"ordinary node, IPv6 in IBN with and without a port, and in INA",
       "2:998/150",
       ",150,Six_BBS,Town,Sue_Six,-Unpublished-,300,CM,IBN:[2001:DB8::1],"
       "IBN:[2001:db8::2]:24555,INA:[::ffff:192.0.2.1]:24554\n",
       {"node 2:998/150@fidonet [2001:db8::1] - # sue_six\n",
        "node 2:998/150@fidonet [2001:db8::2] - # sue_six\n",
        "node 2:998/150@fidonet [::ffff:192.0.2.1] - # sue_six\n"}},
      {"ordinary node, brackets without an IPv6 address give nothing, not even from INA",
       "2:998/151",
       ",151,Bad_Six,Town,Bo,-Unpublished-,300,CM,IBN:[2001:db8::zz],INA:[],INA:[1.2.3.4],"
       "INA:[2001:db8::1,IBN:[::1]x,INA:after.example\n",
       {"node 2:998/151@fidonet [::1] - # bo\n",
        "node 2:998/151@fidonet after.example - # -unpublished-\n"}},
      {"zone entry: an IPv6 address counts as host-like, an undotted host does not",
       "2:2/0",
       "Zone,2,Europe_Zone,Somewhere,Zed_Coord,-Unpublished-,300,CM,IBN:[2001:db8::2],"
       "INA:zonegate\n",
       {"node 2:2/0@fidonet [2001:db8::2] - # zed_coord\n"}},
      {"host entry with an IPv6 INA: one line, the ordinary walk finds nothing more",
       "2:999/0",
       "Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM,INA:[2001:db8::3]:24554,IBN\n",
       {"node 2:999/0@fidonet [2001:db8::3] - # ann_smith\n"}},
      {"pvt entry with INA port only: nothing",
       "2:998/146",
       "Pvt,146,Pvt_Port,Hamlet,Pia_Pvt,-Unpublished-,300,CM,INA:24554\n",
       {}},
      {"short entry ending in the system name: missing sysop reads empty, no line feed inside",
       "2:998/130",
       ",130,Short.Example.Net\n",
       {"node 2:998/130@fidonet short.example.net - # \n"}},
      {"short entry ending in the sysop: no line feed inside the line",
       "2:998/131",
       ",131,Sysop.Example.Net,Town,Sid_Sysop\n",
       {"node 2:998/131@fidonet sysop.example.net - # Sid_Sysop\n"}},
      {"short pvt entry ending in its system name: missing sysop reads empty",
       "2:998/132",
       "Pvt,132,Pvt.Short.Example\n",
       {"node 2:998/132@fidonet pvt.short.example - # \n"}},
      {"pvt system name that is itself a flag: the ordinary walk makes it a host with a blank, "
       "which gives no line; the line of the location is built before the walk lowercases it",
       "2:999/126",
       "Pvt,126,IBN:pvt.example,Town,Pat_Pvt,-,300,CM\n",
       {"node 2:999/126@fidonet pvt.example - # Town\n"}},
      {"a tab inside a flag separates words: the host is the part before it, the rest is ignored",
       "2:999/129",
       ",129,Tab_Flag,Town,Tom,-Unpublished-,300,INA:Tab.Host\there.example,IBN:Ibn.Host\tx\n",
       {"node 2:999/129@fidonet tab.host - # -unpublished-\n",
        "node 2:999/129@fidonet ibn.host - # tom\n"}},
      {"system name with a tab: a host with white space gives no line",
       "2:999/127",
       ",127,bbs\tname.example,Town,Jo,-,300,IBN:a.example\n",
       {}},
      {"system name with a carriage return: no line",
       "2:999/128",
       ",128,bbs.example\r,Town,Jo,-,300,IBN\n",
       {}},
      {"a blank in the node number: the address is its part before the blank, and every "
       "field moves up by one, so the system name is the node number's first part",
       "2:999/12 3",
       ",12 3,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\n",
       {"node 2:999/12@fidonet bbs.host.example - # some_bbs\n"}},
      // binkd cannot read an address cut short, and refuses its whole
      // configuration over it.
      {"a blank before the node number leaves the address without its node: no line",
       "2:999/ 123",
       ", 123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\n",
       {}},
      {"a blank in the net leaves the address without its slash: no line",
       "2:9 Hub/5",
       ",5,Sys,Town,Op_Name,-Unpublished-,300,INA:h.example\n",
       {}},
      {"blank inside the location: fields move up, 'York' is field 4 and the sysop field 5",
       "2:998/135",
       ",135,Big_BBS,New York,Nina_York,-Unpublished-,300,CM,"
       "IBN:ny.example,INA:ny.example\n",
       {"node 2:998/135@fidonet ny.example - # york\n",
        "node 2:998/135@fidonet ny.example - # nina_york\n"}},
  };
  return table;
}

// The route line that goes with a node line: its address, the second word,
// without the domain.
std::string route_line_of(const std::string& node_line) {
  // The address begins after the first blank. In "node 2:999/0@fidonet gate.host.example - #
  // ann_smith" that blank is at 4, so start is 5.
  const std::size_t start = node_line.find(' ') + 1;
  // The second argument is a length, not an end position: with the domain found at 12 and start at
  // 5, it takes the 7 characters "2:999/0". The line must contain the domain; without it the
  // difference becomes huge and substr would take the rest of the line, line feed included.
  const std::string address = node_line.substr(start, node_line.find(domain, start) - start);
  // For 2:999/0 this gives "2:999/0.0 2:999/0.* " and a line feed. The blank before the line feed
  // belongs to the expected text, because the tests compare the output character by character.
  return address + ".0 " + address + ".* \n";
}

// Puts nothing between the lines, as they bring their own line feeds. An empty list gives an empty
// text, which is how a case without node lines demands empty output.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
  }
  return text;
}

// Keeps repetitions: the two node lines of 2:998/129 give the same route line twice, and the
// output must hold both.
std::string route_lines_of(const std::vector<std::string>& node_lines) {
  std::string text;
  for (const std::string& line : node_lines) {
    text += route_line_of(line);
  }
  return text;
}

// Each case gets a write_entries call of its own, so a wrong line can be traced to one entry and
// cannot come from the entry before it.
TEST(HostExtraction, EachEntryGivesItsNodeAndRouteLines) {
  for (const ExtractionCase& c : cases()) {
    // The trace holds until the end of this pass through the loop, so it names only the case at
    // hand.
    SCOPED_TRACE(c.what);
    const WrittenLines written = write_entries(std::vector<ExtractionCase>{c}, domain);
    // EXPECT rather than ASSERT lets the loop go on, and one run shows all the cases that fail.
    EXPECT_EQ(written.nodes, joined(c.node_lines));
    EXPECT_EQ(written.routes, route_lines_of(c.node_lines));
    // The counts are checked apart from the text, because the writer reports them separately and
    // either could be wrong alone. The cast keeps the comparison between signed numbers.
    EXPECT_EQ(written.node_lines, static_cast<int>(c.node_lines.size()));
    EXPECT_EQ(written.route_lines, static_cast<int>(c.node_lines.size()));
  }
}

// All entries in one run: nothing of one entry (a field, a host) may reach
// the next one. The node lines alone, the route lines alone and both give
// the same lines: the route lines follow the same findings.
TEST(HostExtraction, WholeTableInOneRun) {
  // The expected lines of all the cases in table order, which is also the order in which the
  // entries are written. Cases without lines add nothing, so a host left over from a neighbouring
  // entry would show up as an extra line.
  std::vector<std::string> node_lines;
  for (const ExtractionCase& c : cases()) {
    node_lines.insert(node_lines.end(), c.node_lines.begin(), c.node_lines.end());
  }
  // Without the two flags both kinds of line are written. This result is checked against the table
  // first, because the two runs below are compared with it.
  const WrittenLines both = write_entries(cases(), domain);
  EXPECT_EQ(both.nodes, joined(node_lines));
  EXPECT_EQ(both.routes, route_lines_of(node_lines));
  EXPECT_EQ(both.node_lines, static_cast<int>(node_lines.size()));
  EXPECT_EQ(both.route_lines, static_cast<int>(node_lines.size()));

  // The first flag asks for node lines, the second for route lines. The kind that is switched off
  // must leave its text empty and its count at 0, while the other kind stays the same as in the
  // run with both.
  const WrittenLines nodes_only = write_entries(cases(), domain, true, false);
  EXPECT_EQ(nodes_only.nodes, both.nodes);
  EXPECT_EQ(nodes_only.routes, "");
  EXPECT_EQ(nodes_only.route_lines, 0);
  const WrittenLines routes_only = write_entries(cases(), domain, false, true);
  EXPECT_EQ(routes_only.nodes, "");
  EXPECT_EQ(routes_only.node_lines, 0);
  EXPECT_EQ(routes_only.routes, both.routes);
}

// Domain and host have no fixed limit in the output. The domain has 300 characters and the host
// 208, and the node line must hold both in full.
TEST(HostExtraction, LongDomainAndHostAreNeverCut) {
  const std::string long_domain = "@" + std::string(299, 'd');
  const std::string long_host = std::string(200, 'h') + ".example";
  // The expected lines stay empty here: the line depends on long_domain and is put together below,
  // and the route helpers know only the usual domain.
  const ExtractionCase entry{
      "",
      "2:998/140",
      ",140,Long_Host,Town,Lou_Long,-Unpublished-,300,CM,IBN:" + long_host + "\n",
      {}};
  const WrittenLines written = write_entries(std::vector<ExtractionCase>{entry}, long_domain);
  // The comment is field 4, "Lou_Long", in the lowercase that the walk over the flags gives it.
  EXPECT_EQ(written.nodes, "node 2:998/140" + long_domain + " " + long_host + " - # lou_long\n");
  // Makes sure that the test keeps its point if the lengths above are changed: the line now has
  // 537 characters.
  EXPECT_GT(written.nodes.size(), 500U);
}

// extract_hosts itself: the findings in order, with the entry's field 0 as
// the address, and also those that the writer then refuses.
TEST(HostExtraction, FindingsCarryAddressHostAndComment) {
  using test_support::Finding;
  // Three flags for three rules: the host is lowercased, the port after the second colon is
  // dropped, and a flag with nothing after its colon still counts as a finding.
  const std::string line =
      ",129,Both_Flags,Town,Bob,49-30-1234567,300,CM,IBN:X.Example,INA:y.example:24554,INA:\n";
  test_support::FindingCollector collector;
  EntryFields fields;
  // The collector takes the place of the writer, so no domain is added and no finding is refused.
  extract_hosts(FlaggedEntry{"2:998/129", line}, fields, collector.sink());
  // Comparing the whole list checks order and number as well. The last finding has an empty host,
  // not the "y.example" of the flag before it. "Bob" has no underscore, so both INA findings carry
  // field 5.
  EXPECT_EQ(collector.findings, (std::vector<Finding>{{"2:998/129", "x.example", "bob"},
                                                      {"2:998/129", "y.example", "49-30-1234567"},
                                                      {"2:998/129", "", "49-30-1234567"}}));
}

}  // namespace
