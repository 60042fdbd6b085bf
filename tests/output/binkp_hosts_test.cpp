// The binkp host mode. One table of nodelist lines (as read, without the
// address) states the hosts each gives, or that it gives nothing, and the
// plain reading of the rules must agree with every row; the collection then
// merges the hosts of entries with the same address into one node line,
// here by hand-made fixtures and on random entries against the plain
// reading (tests/support/plain_binkp_hosts.h). Every expected host was
// worked out by hand from the rules.
#include "output/binkp_hosts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "output/binkp_node_lines.h"
#include "support/plain_binkp_hosts.h"

namespace {

using Hosts = std::vector<std::string>;
using test_support::BinkpEntries;

// An ordinary node's fields up to the first flag (field 7), sysop "Sy_Op".
const std::string node = ",2,Some_BBS,Town,Sy_Op,-Unpublished-,300,";

// One line and the hosts expected from it. The hosts are compared as a list, so their order counts
// as well as their text.
struct HostsCase {
  const char* what;
  std::string line;
  Hosts hosts;  // empty: the line gives nothing
};

// The rows pin down how an IBN without an address of its own finds one. All valid INAs come first,
// then the first of the other protocols' flags that has an address, then the system name if it is
// a host name. Each such IBN is expanded over all the default addresses before the next flag is
// looked at: two INAs with IBN,IBN:24555 give both hosts without a port and then both with it. The
// port of an INA or of another protocol is dropped.
const std::vector<HostsCase>& host_cases() {
  // Built at the first call, when the string node that many rows begin with is already set up. The
  // length rows sit on the limit: 249 letters and .com make 253 characters, which is accepted,
  // also with a closing dot, as that is not counted, while 250 letters make 254 and give nothing.
  static const std::vector<HostsCase> table = {
      // What IBN gives, with the default address at hand.
      {"a port alone: the INA host with that port",
       ",2,Test_BBS,Town,Bea_Bee,-Unpublished-,300,CM,INA:127.0.0.1,IBN:24600",
       {"127.0.0.1:24600"}},
      {"a pvt entry likewise",
       "Pvt,92,Fluph,Elkview_WV,Leslie_Given,-Unpublished-,300,XX,INA:fluph.example.org,IBN:2313",
       {"fluph.example.org:2313"}},
      {"a bare IBN: the INA host on the binkp port",
       node + "CM,INA:ina.example,IBN",
       {"ina.example"}},
      {"an empty IBN value: the same", node + "CM,INA:ina.example,IBN:", {"ina.example"}},
      {"an INA after the IBN is the default all the same",
       node + "CM,IBN:24555,INA:late.example",
       {"late.example:24555"}},
      {"no valid INA: a system name that is a host name, lowercased",
       ",2,Bbs.Example.ORG,Town,Sy_Op,-,300,CM,IBN,IBN:443",
       {"bbs.example.org", "bbs.example.org:443"}},
      // Several INAs (a multihomed node): each valid one is a default
      // address, in flag order, with the IBN's port.
      {"two INAs and a bare IBN",
       node + "INA:first.example,INA:second.example,IBN",
       {"first.example", "second.example"}},
      {"two INAs and IBN with a port",
       node + "INA:h1.example,INA:h2.example,IBN:24555",
       {"h1.example:24555", "h2.example:24555"}},
      {"three INAs, one with a port of its own, and both IBN forms",
       node + "INA:h1.example,INA:h2.example:8081,INA:192.0.2.7,IBN,IBN:24555",
       {"h1.example", "h2.example", "192.0.2.7", "h1.example:24555", "h2.example:24555",
        "192.0.2.7:24555"}},
      {"an INA given twice, and one with a closing dot, is one default address",
       node + "INA:h1.example,INA:H1.Example.,INA:h2.example,IBN",
       {"h1.example", "h2.example"}},
      {"an IBN with its own address beside the INAs: its own",
       node + "INA:h1.example,INA:h2.example,IBN:own.example:443",
       {"own.example:443"}},
      // Another protocol's address, when no INA gives one.
      {"an ITN address for a bare IBN", node + "IBN,ITN:bbs.example", {"bbs.example"}},
      {"an IFC address for IBN with a port",
       node + "IBN:24555,IFC:bbs.example",
       {"bbs.example:24555"}},
      {"the first of them that has an address; its port is not used",
       node + "ITN:60177,IFT:ftp.example:2121,IVM:vm.example,IBN",
       {"ftp.example"}},
      {"IVM, in any letter case", node + "ivm:Vm.Example,IBN", {"vm.example"}},
      {"an INA comes before the other protocols",
       node + "ITN:t.example,INA:d.example,IBN",
       {"d.example"}},
      {"the other protocols come before the system name",
       ",2,sys.example,Town,Sy_Op,-,300,ITN:t.example,IBN",
       {"t.example"}},
      {"an invalid INA leaves the other protocols their turn",
       node + "INA:bad_name,ITN:t.example,IBN",
       {"t.example"}},
      {"an IBN with its own address beside them: its own",
       node + "ITN:t.example,IBN:own.example",
       {"own.example"}},
      {"a port alone of another protocol is no address: the system name",
       ",2,sys.example,Town,Sy_Op,-,300,ITN:60177,IBN",
       {"sys.example"}},
      // IPv6 addresses in brackets.
      {"IPv6 in IBN, with and without a port, lowercased",
       node + "IBN:[2001:DB8::1],IBN:[2001:db8::2]:24555,IBN:[::1]:24554",
       {"[2001:db8::1]", "[2001:db8::2]:24555", "[::1]"}},
      {"IPv6 in INA, for a bare IBN and IBN with a port; the INA's port is not used",
       node + "INA:[2001:db8::1],INA:[2001:db8::2]:8081,IBN,IBN:24555",
       {"[2001:db8::1]", "[2001:db8::2]", "[2001:db8::1]:24555", "[2001:db8::2]:24555"}},
      {"an IPv4-mapped IPv6 address",
       node + "IBN:[::ffff:192.0.2.1]:24555",
       {"[::ffff:192.0.2.1]:24555"}},
      {"an IPv6 address of another protocol",
       node + "ITN:[2001:db8::23]:23,IBN",
       {"[2001:db8::23]"}},
      {"invalid brackets give nothing, an INA with them is skipped",
       node + "IBN:[2001:db8::zz],IBN:[],IBN:[1.2.3.4],IBN:[2001:db8::1,IBN:[::1]x,"
              "IBN:[::1]:0,IBN:[::1]:1:2,INA:[::zz],INA:d.example,IBN",
       {"d.example"}},
      {"a valid INA comes before the system name",
       ",2,sys.example,Town,Sy_Op,-,300,CM,INA:ina.example,IBN",
       {"ina.example"}},
      {"an INA with an invalid value is skipped for the next one",
       node + "INA:bad_host,INA:,INA:port.example:0,INA,INA:good.example,IBN:24555",
       {"good.example:24555"}},
      {"an INA with a port gives its address as the default, without the port",
       node + "INA:cscnet1.net:24554,IBN",
       {"cscnet1.net"}},
      {"the IBN's port, not the INA's",
       node + "INA:1.fido6056.int.ru:8081,IBN:24555,IBN",
       {"1.fido6056.int.ru:24555", "1.fido6056.int.ru"}},
      {"an INA of three parts is skipped for the next one",
       node + "INA:a.example:1:2,INA:b.example,IBN",
       {"b.example"}},
      {"an INA whose port is invalid is skipped for the next one",
       node + "INA:a.example:0,INA:a.example:x,INA:a.example:,INA:a.example:65536,"
              "INA:c.example:65535,IBN",
       {"c.example"}},
      // IBN with its own address.
      {"an address alone and an address with a port, in flag order",
       ",5,S,T,Jo,-U-,300,IBN:h.example,IBN:h.example:443",
       {"h.example", "h.example:443"}},
      {"an IPv4 address with a port", node + "IBN:192.0.2.1:24555", {"192.0.2.1:24555"}},
      {"the address is lowercased", node + "IBN:Mail.Example.COM", {"mail.example.com"}},
      {"hyphens and digits inside an address",
       node + "IBN:my-bbs.ex-ample.123",
       {"my-bbs.ex-ample.123"}},
      {"binkp's own port is left out",
       node + "INA:d.example,IBN:h.example:24554,IBN:24554",
       {"h.example", "d.example"}},
      {"leading zeros are dropped from the port",
       node + "INA:d.example,IBN:h.example:00443,IBN:00080",
       {"h.example:443", "d.example:80"}},
      {"the smallest and the largest port",
       node + "IBN:a.example:1,IBN:b.example:65535",
       {"a.example:1", "b.example:65535"}},
      {"a host given twice in one entry is kept once",
       node + "INA:h.example,IBN:h.example,IBN:H.Example:24554,IBN,IBN:h.example:443",
       {"h.example", "h.example:443"}},
      {"the three forms and a bare one together, in flag order",
       node + "INA:d.example,IBN:a.example,IBN:24555,IBN,IBN:b.example:2000",
       {"a.example", "d.example:24555", "d.example", "b.example:2000"}},
      // Reading the line.
      {"flag names in any letter case",
       node + "ina:d.example,Ibn:24555,iBn:x.example",
       {"d.example:24555", "x.example"}},
      {"blanks, tabs and other white space around fields",
       " , 2 , Some_BBS , Town ,  Sy_Op \t,-,300, INA:d.example \v, \tIBN:24555\f , IBN \r",
       {"d.example:24555", "d.example"}},
      {"the closing line feed is dropped", node + "CM,IBN:h.example:443\n", {"h.example:443"}},
      {"empty fields count: the flags begin at field 7 all the same",
       ",2,,,Sy_Op,,,IBN:h.example",
       {"h.example"}},
      {"a keyword that only begins like Down is no Down",
       "Downtown,7,S,T,Sy_Op,-,300,IBN:h.example",
       {"h.example"}},
      {"flags whose names only begin like IBN or INA are neither",
       node + "INAX:d.example,IBNX:x.example,IN:y.example,INAXd.example,IBN",
       {}},
      {"one closing dot is left out: an address, an address with a port",
       node + "IBN:evg33.ru.,IBN:Fido.Example.:443",
       {"evg33.ru", "fido.example:443"}},
      {"a default address with a closing dot, from an INA or the system name",
       node + "INA:cow.example.,IBN:24555",
       {"cow.example:24555"}},
      {"the system name likewise", ",2,Bbs.Example.,T,Sy_Op,-,300,IBN", {"bbs.example"}},
      {"an address with and without its closing dot is one host",
       node + "IBN:h.example.,IBN:h.example,IBN:H.Example.",
       {"h.example"}},
      {"an address of 253 characters and a closing dot",
       node + "IBN:" + std::string(249, 'a') + ".com.",
       {std::string(249, 'a') + ".com"}},
      {"an address of 253 characters",
       node + "IBN:" + std::string(249, 'a') + ".com",
       {std::string(249, 'a') + ".com"}},
      {"many hosts, more than 255 bytes of them",
       node + "INA:" + std::string(200, 'd') + ".example,IBN:1,IBN:2,IBN:3,IBN:d.example",
       {std::string(200, 'd') + ".example:1", std::string(200, 'd') + ".example:2",
        std::string(200, 'd') + ".example:3", "d.example"}},

      // Lines that give nothing.
      {"a Down entry", "Down,7,S,T,Sy_Op,-,300,IBN:h.example", {}},
      {"a Hold entry in other letter case, blanks around",
       " hOLD ,7,S,T,Sy_Op,-,300,IBN:h.example",
       {}},
      {"no IBN: INA and ITN only", node + "INA:x.example,ITN", {}},
      {"IBN and INA before field 7 are no flags",
       ",2,IBN:s.example,Town,IBN:o.example,INA:five.example,INA:six.example,IBN",
       {}},
      {"an IBN in field 6 is no flag", ",2,S,T,Sy_Op,-,IBN:six.example", {}},
      {"a bare IBN without a default address", node + "CM,IBN", {}},
      {"a longer name that begins with IBN is no IBN", node + "CM,INA:d.example,IBNX", {}},
      {"a port alone without a default address", node + "CM,INA:nodot,IBN:24555", {}},
      {"a system name with an underscore is no default address",
       ",2,my.bbs_name,Town,Sy_Op,-,300,IBN",
       {}},
      {"an address without a dot, also when one closes it",
       node + "IBN:localhost,IBN:localhost.,IBN:.,IBN:a.",
       {}},
      {"an address that begins or ends with a dot or a hyphen",
       node + "IBN:.h.example,IBN:h.example..,IBN:-h.example,IBN:h.example-",
       {}},
      {"an address with another character",
       node + "IBN:h_x.example,IBN:h.example/x,IBN:h\xe9.example",
       {}},
      {"an address of 254 characters", node + "IBN:" + std::string(250, 'a') + ".com", {}},
      {"an empty address with a port", node + "INA:d.example,IBN::24555", {}},
      {"ports 0 and 65536, six digits, none, a sign, a letter",
       node + "INA:d.example,IBN:h.example:0,IBN:h.example:65536,IBN:h.example:024554,"
              "IBN:h.example:,IBN:h.example:+80,IBN:h.example:8o,IBN:0,IBN:65536,IBN:000000",
       {}},
      {"three parts", node + "INA:d.example,IBN:h.example:24555:x", {}},
      {"IPv6 addresses without brackets, and a system name in brackets",
       ",2,[2001:db8::1],T,Sy_Op,-,300,INA:2001:db8::1,IBN:2001:db8::1,IBN:::1,IBN",
       {}},
      {"no IBN: INA and another protocol's address only", node + "INA:x.example,ITN:t.example", {}},
      {"an IBN with blanks inside", node + "IBN:h.example 24555,IBN:h .example", {}},
      {"an empty line", "\n", {}},
      {"a line too short for flags", ",2,bbs.example,Town,Sy_Op\n", {}},
  };
  return table;
}

// Turns the joined text back into a list that can be compared with the tables. An empty text means
// no hosts and is not handed to for_each_host. The views are copied into strings, so the result
// does not depend on the joined text.
Hosts split_hosts(const std::string& joined) {
  Hosts hosts;
  if (!joined.empty()) {
    for_each_host(joined, [&hosts](std::string_view host) { hosts.emplace_back(host); });
  }
  return hosts;
}

TEST(BinkpHosts, EachLineGivesItsHosts) {
  for (const HostsCase& c : host_cases()) {
    SCOPED_TRACE(c.what);
    BinkpHosts found;
    // Leftovers from an earlier line: the call has to replace both texts, and clear them when the
    // line gives nothing. Without them a call that forgot to do so would still pass on a fresh
    // object.
    found.hosts = "left.from.before";
    found.sysop = "left";
    const bool gives = resolve_binkp_hosts(c.line, BinkpRules{}, found);
    // The return value and the host list have to agree: true exactly when there is at least one
    // host.
    EXPECT_EQ(gives, !c.hosts.empty());
    EXPECT_EQ(split_hosts(found.hosts), c.hosts);
    if (!gives) {
      EXPECT_EQ(found.sysop, "");
    }
    // The plain reading is the yardstick of the random tests further down, so it is held to the
    // same hand-made rows.
    EXPECT_EQ(test_support::plain_binkp_hosts(c.line).hosts, c.hosts) << "the plain reading";
  }
}

// A node without a default address: with binkdstar on, an IBN that
// needs one gives binkd's DNS lookup `*` instead of nothing.
TEST(BinkpHosts, StarStandsForTheMissingDefaultAddressWhenAskedFor) {
  // Both lists belong to the same line, so a row shows exactly what the star adds. IBN:00443
  // becomes *:443 and IBN:24554 becomes a mere *, because ports are put in their shortest form
  // here too; that is why IBN,IBN:,IBN:24554 gives one star and not three.
  const struct {
    const char* what;
    std::string line;
    Hosts without_star;
    Hosts with_star;
  } cases[] = {
      {"a bare IBN and an empty one", node + "CM,IBN", {}, {"*"}},
      {"an empty IBN value", node + "CM,IBN:", {}, {"*"}},
      {"a port alone, without leading zeros",
       node + "IBN:24555,IBN:00443",
       {},
       {"*:24555", "*:443"}},
      {"binkp's own port, and the star once", node + "IBN,IBN:,IBN:24554", {}, {"*"}},
      {"an invalid INA gives no default address", node + "INA:nodot,IBN", {}, {"*"}},
      {"an invalid port gives nothing all the same", node + "IBN:0,IBN:65536", {}, {}},
      {"an IBN with its own address is not touched",
       node + "IBN:h.example,IBN",
       {"h.example"},
       {"h.example", "*"}},
      {"with a default address there is no star",
       node + "INA:d.example,IBN,IBN:24555",
       {"d.example", "d.example:24555"},
       {"d.example", "d.example:24555"}},
      {"another protocol's address: no star",
       node + "IBN,ITN:t.example",
       {"t.example"},
       {"t.example"}},
      {"another protocol's port alone is no address",
       node + "IBN:24555,ITN:60177",
       {},
       {"*:24555"}},
      {"an IPv6 INA: no star",
       node + "INA:[2001:db8::1],IBN",
       {"[2001:db8::1]"},
       {"[2001:db8::1]"}},
      {"invalid brackets give no default address",
       node + "INA:[::zz],IFC:[1.2.3.4],IBN",
       {},
       {"*"}},
      {"INA alone gives nothing", node + "INA:nodot", {}, {}},
      {"a Down line gives nothing", "Down,7,S,T,Sy,-,300,IBN", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BinkpHosts found;
    resolve_binkp_hosts(c.line, BinkpRules{}, found);
    EXPECT_EQ(split_hosts(found.hosts), c.without_star);
    // Uses the object that the first call has filled, so the second result must replace the hosts
    // and not add to them.
    resolve_binkp_hosts(c.line, BinkpRules{true}, found);
    EXPECT_EQ(split_hosts(found.hosts), c.with_star);
    EXPECT_EQ(test_support::plain_binkp_hosts(c.line, false).hosts, c.without_star);
    EXPECT_EQ(test_support::plain_binkp_hosts(c.line, true).hosts, c.with_star);
  }
}

TEST(BinkpHosts, Ino4AsksForIpv6Only) {
  // INO4 counts in any letter case and with an empty or blank value, but not with a real value
  // such as :x, nor as the beginning of a longer name. In the sixth row it stands in field 5,
  // counted from zero, which is before the flags. The last row has INO4 but no IBN, and a line
  // that gives no host does not ask for IPv6 either.
  const struct {
    std::string line;
    bool gives;
    bool ipv6_only;
  } cases[] = {
      {node + "IBN:h.example,INO4", true, true},
      {node + "ino4,IBN:h.example", true, true},
      {node + "IBN:h.example, Ino4: ", true, true},
      {node + "IBN:h.example,INO4:x", true, false},
      {node + "IBN:h.example,INO4X,INO", true, false},
      {",2,S,T,Sy,INO4,300,IBN:h.example", true, false},
      {node + "INO4,INA:h.example", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    BinkpHosts found;
    // Set beforehand, so that the rows expecting false show that the call resets it.
    found.ipv6_only = true;
    EXPECT_EQ(resolve_binkp_hosts(c.line, BinkpRules{}, found), c.gives);
    EXPECT_EQ(found.ipv6_only, c.ipv6_only);
    EXPECT_EQ(test_support::plain_binkp_hosts(c.line).ipv6_only, c.ipv6_only);
  }
}

TEST(BinkpHosts, FieldsAreFoundWhereverTheCommasStand) {
  // The commas are found eight bytes at a time, then byte by byte near the
  // end: a location of every length puts each comma, the last one too, at
  // every place of a block.
  for (std::size_t pad = 0; pad <= 16; ++pad) {
    // The location begins at offset 5, so the comma after it stands at 5 + pad, from 5 to 21. That
    // takes it through all eight places of a block twice, and the commas behind it move along.
    const std::string start = ",2,S," + std::string(pad, 't') + ",Sy,-,300,";
    const struct {
      std::string line;
      Hosts hosts;
    } cases[] = {
        {start + "IBN:h.example,INA:d.example,IBN", {"h.example", "d.example"}},
        {start + "IBN:h.example,", {"h.example"}},
        {start + "INA:d.example,IBN:24555,\n", {"d.example:24555"}},
        {start + "X,IBN:h.example", {"h.example"}},
        {start + ",,,,,,,,IBN", {}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.line);
      BinkpHosts found;
      resolve_binkp_hosts(c.line, BinkpRules{}, found);
      EXPECT_EQ(split_hosts(found.hosts), c.hosts);
      // The sysop stands right behind the location, so a misplaced comma would show here even when
      // the hosts happen to be right.
      EXPECT_EQ(found.sysop, c.hosts.empty() ? "" : "Sy");
      EXPECT_EQ(test_support::plain_binkp_hosts(c.line).hosts, c.hosts) << "the plain reading";
    }
  }
}

TEST(BinkpHosts, SysopIsTheTrimmedFieldFour) {
  // Blanks and tabs go at both ends, while the one inside "Ann Smith" stays. An empty sysop is
  // allowed: the line still gives its host, and the call returns true.
  const struct {
    std::string line;
    std::string sysop;
  } cases[] = {
      {",2,Test_BBS,Town,Bea_Bee,-Unpublished-,300,CM,INA:127.0.0.1,IBN:24600", "Bea_Bee"},
      {"Host,999,Net_999,City, \tAnn Smith  ,-,300,CM,IBN:h.example\n", "Ann Smith"},
      {",2,S,T,,-,300,IBN:h.example", ""},
  };
  for (const auto& c : cases) {
    BinkpHosts found;
    ASSERT_TRUE(resolve_binkp_hosts(c.line, BinkpRules{}, found)) << c.line;
    EXPECT_EQ(found.sysop, c.sysop) << c.line;
  }
}

// The node-line file that the collection writes for the entries.
std::string node_lines(const BinkpEntries& entries, bool star = false) {
  // Takes the first of the two results, which is enough for the tests with a written-out
  // expectation. The comparisons with the plain reading use both.
  return test_support::node_line_texts(entries, star).first;
}

TEST(BinkpHosts, HostsOfOneAddressGoIntoItsFirstLine) {
  // The first entry opens the line with a and b. The third skips b and adds c and a with port 443,
  // which is another host than a alone. The last adds nothing, since A.Example:24554 is a.example
  // once lowercased and without binkp's own port. The entry of 2:999/2 in between does not end the
  // merging, and the sysop stays the first one.
  EXPECT_EQ(
      node_lines({
          {"2:999/1", ",1,S,T,First_Sysop,-,300,IBN:a.example,IBN:b.example"},
          {"2:999/2", ",2,S,T,Other,-,300,IBN:other.example"},
          {"2:999/1", ",1,S,T,Second_Sysop,-,300,IBN:b.example,IBN:c.example,IBN:a.example:443"},
          {"2:999/1", ",1,S,T,Third_Sysop,-,300,IBN:A.Example:24554"},
      }),
      "node 2:999/1@fidonet a.example;b.example;c.example;a.example:443 - # First_Sysop\n"
      "node 2:999/2@fidonet other.example - # Other\n");
}

TEST(BinkpHosts, LineStandsWhereItsAddressFirstGotAHost) {
  // 2:999/3's first entry gives nothing (INA only), so its line comes after
  // 2:999/4's, with the sysop of the entry that gave the host.
  EXPECT_EQ(node_lines({
                {"2:999/3", ",3,S,T,Ina_Only,-,300,INA:three.example"},
                {"2:999/4", ",4,S,T,Four,-,300,IBN:four.example"},
                {"2:999/3", ",3,S,T,Binkp_Sysop,-,300,INA:three.example,IBN"},
                {"2:999/65555", "Down,5,S,T,Down,-,300,IBN:down.example"},
            }),
            "node 2:999/4@fidonet four.example - # Four\n"
            "node 2:999/3@fidonet three.example - # Binkp_Sysop\n");
}

TEST(BinkpHosts, HostIsAddedUnlessTheLineHoldsItWhole) {
  // A host that is only part of one already in the line is a new host.
  EXPECT_EQ(
      node_lines({
          {"2:999/1", ",1,S,T,Sy,-,300,IBN:xa.example:443,IBN:b.example"},
          {"2:999/1", ",1,S,T,Sy,-,300,IBN:a.example,IBN:a.example:44,IBN:b.exampl,IBN:b.example"},
      }),
      "node 2:999/1@fidonet xa.example:443;b.example;a.example;a.example:44;b.exampl - # Sy\n");
}

TEST(BinkpHosts, MultihomedAndIpv6HostsAreMergedLikeAnyOther) {
  // The second entry's bare IBN finds the IPv6 address already in the line, although it is written
  // in capitals there, and adds just h2. Its IBN:443 then adds both of its addresses with that
  // port. The third entry has no INA, so its host comes from the ITN.
  EXPECT_EQ(node_lines({
                {"2:999/1", ",1,S,T,First,-,300,INA:h1.example,INA:[2001:db8::1],IBN"},
                {"2:999/1", ",1,S,T,Second,-,300,INA:[2001:DB8::1],INA:h2.example,IBN,IBN:443"},
                {"2:999/1", ",1,S,T,Third,-,300,ITN:h3.example,IBN"},
            }),
            "node 2:999/1@fidonet h1.example;[2001:db8::1];h2.example;[2001:db8::1]:443;"
            "h2.example:443;h3.example - # First\n");
}

TEST(BinkpHosts, ManyLaterEntriesOfOneAddressEachAddTheirHost) {
  // Each host is looked up among those already added at once, not by a
  // walk over the line, so that this takes no time to speak of.
  BinkpEntries entries;
  // Grows along with the entries: h0 to h19999 in order, with a separator before all but the
  // first.
  std::string expected = "node 2:999/1@fidonet ";
  for (int i = 0; i < 20000; ++i) {
    const std::string host = "h" + std::to_string(i) + ".example";
    // The repeated h0.example is already held by the line, even in the first entry, so it must
    // appear once in the result. It makes each entry test both a new host and a known one.
    entries.emplace_back("2:999/1", ",1,S,T,Sy,-,300,IBN:" + host + ",IBN:h0.example");
    expected += (i == 0 ? "" : ";") + host;
  }
  EXPECT_EQ(node_lines(entries), expected + " - # Sy\n");
}

TEST(BinkpHosts, FirstLineWithAHostDecidesOnIpv6) {
  // The -6 is settled by the entry that opens the line. For 2:999/1 it stays although the later
  // entry has no INO4, and for 2:999/2 a later INO4 does not bring it in. The first entry of
  // 2:999/3 has INO4 but no IBN, so it opens no line and its INO4 is lost.
  EXPECT_EQ(node_lines({
                {"2:999/1", ",1,S,T,Six,-,300,INO4,IBN:a.example"},
                {"2:999/2", ",2,S,T,Four,-,300,IBN:b.example"},
                {"2:999/3", ",3,S,T,Ina_Only,-,300,INO4,INA:c.example"},
                {"2:999/1", ",1,S,T,Later,-,300,IBN:d.example"},
                {"2:999/2", ",2,S,T,Later,-,300,INO4,IBN:e.example"},
                {"2:999/3", ",3,S,T,Binkp,-,300,IBN:c.example"},
            }),
            "node 2:999/1@fidonet -6 a.example;d.example - # Six\n"
            "node 2:999/2@fidonet b.example;e.example - # Four\n"
            "node 2:999/3@fidonet c.example - # Binkp\n");
}

TEST(BinkpHosts, StarIsMergedLikeAnyHost) {
  // With the star on, the first entry opens the line with *, the second adds h.example and
  // *:24555, and the third finds both of its hosts present. With it off, the first and third
  // entries give nothing, so the line is opened by the second and carries that entry's sysop.
  const BinkpEntries entries = {
      {"2:999/1", ",1,S,T,First,-,300,IBN"},
      {"2:999/1", ",1,S,T,Second,-,300,IBN:h.example,IBN:24555"},
      {"2:999/1", ",1,S,T,Third,-,300,IBN:,IBN:24555"},
  };
  EXPECT_EQ(node_lines(entries, true), "node 2:999/1@fidonet *;h.example;*:24555 - # First\n");
  EXPECT_EQ(node_lines(entries, false), "node 2:999/1@fidonet h.example - # Second\n");
}

TEST(BinkpHosts, AddressesAreTheirTextsWhole) {
  // A leading zero makes another address; one with a number too long to
  // pack, or that binkd cannot read, is still merged by its text (and the
  // latter gets no line).
  EXPECT_EQ(node_lines({
                {"2:999/1", ",1,S,T,One,-,300,IBN:a.example"},
                {"2:0999/1", ",1,S,T,Zero,-,300,IBN:b.example"},
                {"2:999/1234567", ",1,S,T,Long,-,300,IBN:c.example"},
                {"2:999/131073", ",1,S,T,Six_Digits,-,300,IBN:h.example"},
                {"2:999/x", ",1,S,T,Odd,-,300,IBN:d.example"},
                {"2:999/1234567", ",1,S,T,Long_Again,-,300,IBN:e.example"},
                {"2:999/x", ",1,S,T,Odd_Again,-,300,IBN:f.example"},
                {"2:0999/1", ",1,S,T,Zero_Again,-,300,IBN:b.example,IBN:g.example"},
            }),
            "node 2:999/1@fidonet a.example - # One\n"
            "node 2:0999/1@fidonet b.example;g.example - # Zero\n"
            "node 2:999/1234567@fidonet c.example;e.example - # Long\n"
            "node 2:999/131073@fidonet h.example - # Six_Digits\n");
}

TEST(BinkpHosts, LongTextsAreKeptWhole) {
  // Hosts and a sysop of more than 255 bytes each, in a line of its own
  // and in one that later hosts join.
  const std::string address(200, 'd');
  // Each host has 200 + 8 + 2 = 210 characters, so the three with their separators come to 632.
  const std::string hosts =
      address + ".example:1;" + address + ".example:2;" + address + ".example:3";
  // The three ports are combined with the one INA address, which is how a fairly short line gives
  // the long host text above.
  const std::string line =
      ",1,S,T," + std::string(300, 's') + ",-,300,INA:" + address + ".example,IBN:1,IBN:2,IBN:3";
  // 2:999/1 keeps its long line unchanged, while 2:999/2 has a host appended to the same long
  // text. The short entry at the end shows that an ordinary line still comes out right after the
  // long ones.
  EXPECT_EQ(node_lines({
                {"2:999/1", line},
                {"2:999/2", line},
                {"2:999/2", ",1,S,T,Sy,-,300,IBN:e.example"},
                {"2:999/3", ",1,S,T,Sy,-,300,IBN:f.example"},
            }),
            "node 2:999/1@fidonet " + hosts + " - # " + std::string(300, 's') + "\n" +
                "node 2:999/2@fidonet " + hosts + ";e.example - # " + std::string(300, 's') + "\n" +
                "node 2:999/3@fidonet f.example - # Sy\n");
}

TEST(BinkpHosts, NothingCollectedWritesNothing) {
  EXPECT_EQ(node_lines({}), "");
  // An entry was offered here, but an INA without an IBN gives no host, so the file stays as empty
  // as without entries.
  EXPECT_EQ(node_lines({{"2:999/1", ",1,S,T,Sy,-,300,INA:h.example"}}), "");
}

// Random entries: addresses from a small set (so that many recur), lines
// made of pieces that the rules tell apart.
BinkpEntries random_entries(std::mt19937& random, std::size_t count,
                            const std::vector<std::string>& addresses) {
  // Two of the seven keywords, Down and hold, make the whole line give nothing, and three are
  // empty as for ordinary nodes. Of the names just the two with a dot can serve as a default
  // address, so a bare IBN sometimes finds one there and sometimes does not.
  static const std::vector<std::string> keywords = {"", "", "", "Host", "Pvt", "Down", " hold "};
  static const std::vector<std::string> names = {"Sys", "bbs.example", "Bbs.Example.Org", ""};
  static const std::vector<std::string> sysops = {"Sy_Op", " Ann Smith ", "", "Jo"};
  // Valid flags stand beside near misses: bad ports, three parts, broken brackets, longer names,
  // blanks around a flag. The same host also turns up in several spellings, such as IBN:e.example.
  // and ina:E.example, so that duplicates arise within a line and between entries.
  static const std::vector<std::string> flags = {"CM",
                                                 "XA",
                                                 "IBN",
                                                 "IBN:",
                                                 "ibn:24555",
                                                 "IBN:443",
                                                 "IBN:0",
                                                 "IBN:a.example",
                                                 "IBN:B.Example",
                                                 "IBN:a.example:2000",
                                                 "IBN:a:b:c",
                                                 "INO4",
                                                 "ino4:",
                                                 "IBN:e.example.",
                                                 "INA:f.example:8081",
                                                 "INA:g.example.:1:2",
                                                 "",
                                                 "INA:" + std::string(120, 'l') + ".example",
                                                 "IBN:2",
                                                 "INA:d.example",
                                                 "INA:bad_name",
                                                 "ina:E.example",
                                                 " IBN ",
                                                 "IBN:c.example:24554",
                                                 "ITN",
                                                 "INAX:x.example",
                                                 "IBN:[::1]",
                                                 "INA:[2001:db8::1]",
                                                 "IBN:[2001:DB8::2]:24555",
                                                 "INA:[::zz]",
                                                 "ITN:t.example",
                                                 "IFC:f.example:60179",
                                                 "ITN:60177",
                                                 "IVM:[::ffff:1.2.3.4]",
                                                 "INA:second.example"};
  BinkpEntries entries;
  for (std::size_t i = 0; i < count; ++i) {
    std::string line = keywords[random() % keywords.size()] + ",1," +
                       names[random() % names.size()] + ",T," + sysops[random() % sysops.size()] +
                       ",-,300";
    // Draws 0 to 5 flags, repeats included. A line without flags ends after field 6 and gives
    // nothing.
    for (std::size_t f = random() % 6; f != 0; --f) {
      line += "," + flags[random() % flags.size()];
    }
    // About half of the lines keep their line feed, so both endings are read.
    if (random() % 2 == 0) {
      line += "\n";
    }
    // The same address may be drawn again and again, which is what makes the collection merge.
    entries.emplace_back(addresses[random() % addresses.size()], line);
  }
  return entries;
}

TEST(BinkpHosts, CollectionWritesWhatThePlainReadingDoes) {
  // Besides plain addresses there are ones with a leading zero, with blanks, with no node number,
  // with a letter in its place and with numbers of five and six digits. These try both the way an
  // address is recognised again and the decision whether it gets a line.
  const std::vector<std::string> addresses = {
      "2:999/1",      "2:999/2", "2:999/63",      "2:999/64", "2:999/65555",
      "02:999/1",     "1:2/3",   "99999:1/99999", "2:999/x",  "2:999/ 1 ",
      "123456:999/1", "2:999/",  "2:999/131073"};
  // The seed is fixed and this generator's sequence is laid down by the standard. It runs on from
  // round to round, so the rounds do not repeat the same entries.
  std::mt19937 random(18);
  for (int round = 0; round < 300; ++round) {
    // Between 1 and 40 entries are spread over 13 addresses, so from 14 entries on at least one
    // address must occur twice.
    const BinkpEntries entries = random_entries(random, 1 + random() % 40, addresses);
    SCOPED_TRACE("round " + std::to_string(round));
    // Odd rounds run with the star and even ones without it; both sides of the comparison get the
    // same setting.
    const bool star = round % 2 == 1;
    // Compares both results of the collection, and stops at the first round that differs, whose
    // number is in the trace.
    ASSERT_EQ(test_support::node_line_texts(entries, star),
              test_support::plain_node_line_texts(entries, star));
  }
}

TEST(BinkpHosts, LargeCollectionWritesWhatThePlainReadingDoes) {
  // Enough lines that the map of addresses grows several times and the
  // texts fill more than one block, with every hundredth address listed
  // again at random later on.
  std::mt19937 random(1038);
  std::vector<std::string> addresses;
  // 300 nets with 150 nodes each make 45000 different addresses; the node numbers go in steps of 7
  // from 0 to 1043.
  for (int net = 1; net <= 300; ++net) {
    for (int n = 0; n < 150; ++n) {
      addresses.push_back("2:" + std::to_string(net) + "/" + std::to_string(n * 7));
    }
  }
  BinkpEntries entries;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    // Gives two hosts, one that is this entry's own and ina.example:24555, which all these lines
    // share. The shared one must still be written for each address, since duplicates count within
    // one line and not across the file.
    entries.emplace_back(addresses[i], ",1,S,T,Sysop_" + std::to_string(i) + ",-,300,IBN:host" +
                                           std::to_string(i) +
                                           ".example.org,IBN:24555,INA:ina.example");
    if (i % 100 == 0) {
      // Picks among the addresses up to i, all of which have been entered already, so the entry
      // joins a line that exists. Its host carries the number i and is therefore new to that line,
      // while the sysop "Later" must not show up. This happens 450 times.
      entries.emplace_back(addresses[random() % (i + 1)],
                           ",1,S,T,Later,-,300,IBN:later" + std::to_string(i) + ".example");
    }
  }
  const auto written = test_support::node_line_texts(entries);
  // Makes sure that the text is really large, above 2 MiB. If the entries were shortened, the
  // comparison below could pass without the growth this test is meant to cause.
  EXPECT_GT(written.first.size(), std::size_t{2} << 20);
  // Compared as a bool, because a failure would otherwise print megabytes of node lines.
  EXPECT_TRUE(written == test_support::plain_node_line_texts(entries));
}

}  // namespace
