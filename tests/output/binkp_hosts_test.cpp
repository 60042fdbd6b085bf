// The binkp host mode. One table of nodelist lines (as read, without the
// address) states the hosts each gives, or that it gives nothing; the
// collection then merges the hosts of entries with the same address into
// one node line. Every expected host was worked out by hand from the rules.
#include "output/binkp_hosts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Hosts = std::vector<std::string>;

// An ordinary node's fields up to the first flag (field 7), sysop "Sy_Op".
const std::string node = ",2,Some_BBS,Town,Sy_Op,-Unpublished-,300,";

struct HostsCase {
  const char* what;
  std::string line;
  Hosts hosts;  // empty: the line gives nothing
};

const std::vector<HostsCase>& host_cases() {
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
      {"the first valid INA is the default",
       node + "INA:first.example,INA:second.example,IBN",
       {"first.example"}},
      {"a valid INA comes before the system name",
       ",2,sys.example,Town,Sy_Op,-,300,CM,INA:ina.example,IBN",
       {"ina.example"}},
      {"an INA with an invalid value is skipped for the next one",
       node + "INA:bad_host,INA:,INA:port.example:24554,INA,INA:good.example,IBN:24555",
       {"good.example:24555"}},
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
      {"an address of 253 characters",
       node + "IBN:" + std::string(249, 'a') + ".com",
       {std::string(249, 'a') + ".com"}},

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
      {"a port alone without a default address", node + "CM,INA:nodot,IBN:24555", {}},
      {"a system name with an underscore is no default address",
       ",2,my.bbs_name,Town,Sy_Op,-,300,IBN",
       {}},
      {"an address without a dot", node + "IBN:localhost", {}},
      {"an address that begins or ends with a dot or a hyphen",
       node + "IBN:.h.example,IBN:h.example.,IBN:-h.example,IBN:h.example-",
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
      {"IPv6 literals",
       node + "INA:d.example,IBN:[2001:db8::1],IBN:[::1]:24554,IBN:2001:db8::1",
       {}},
      {"an IBN with blanks inside", node + "IBN:h.example 24555,IBN:h .example", {}},
      {"an empty line", "\n", {}},
      {"a line too short for flags", ",2,bbs.example,Town,Sy_Op\n", {}},
  };
  return table;
}

TEST(BinkpHosts, EachLineGivesItsHosts) {
  for (const HostsCase& c : host_cases()) {
    SCOPED_TRACE(c.what);
    BinkpHosts found;
    found.hosts = {"left.from.before"};
    found.sysop = "left";
    const bool gives = resolve_binkp_hosts(c.line, found);
    EXPECT_EQ(gives, !c.hosts.empty());
    EXPECT_EQ(found.hosts, c.hosts);
    if (!gives) {
      EXPECT_EQ(found.sysop, "");
    }
  }
}

TEST(BinkpHosts, SysopIsTheTrimmedFieldFour) {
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
    ASSERT_TRUE(resolve_binkp_hosts(c.line, found)) << c.line;
    EXPECT_EQ(found.sysop, c.sysop) << c.line;
  }
}

struct NodeLine {
  std::string address;
  std::string hosts;
  std::string comment;

  bool operator==(const NodeLine& other) const {
    return address == other.address && hosts == other.hosts && comment == other.comment;
  }
};

std::ostream& operator<<(std::ostream& out, const NodeLine& line) {
  return out << line.address << " " << line.hosts << " # " << line.comment;
}

std::vector<NodeLine> collected(const std::vector<std::pair<std::string, std::string>>& entries) {
  BinkpHostCollection collection;
  for (const auto& [address, line] : entries) {
    collect_binkp_hosts(address, line, collection);
  }
  std::vector<NodeLine> lines;
  hand_over_node_lines(collection, [&lines](std::string_view address, std::string_view hosts,
                                            std::string_view comment) {
    lines.push_back({std::string(address), std::string(hosts), std::string(comment)});
  });
  return lines;
}

TEST(BinkpHosts, HostsOfOneAddressGoIntoItsFirstLine) {
  const std::vector<NodeLine> lines = collected({
      {"2:999/1", ",1,S,T,First_Sysop,-,300,IBN:a.example,IBN:b.example"},
      {"2:999/2", ",2,S,T,Other,-,300,IBN:other.example"},
      {"2:999/1", ",1,S,T,Second_Sysop,-,300,IBN:b.example,IBN:c.example,IBN:a.example:443"},
      {"2:999/1", ",1,S,T,Third_Sysop,-,300,IBN:A.Example:24554"},
  });
  const std::vector<NodeLine> expected = {
      {"2:999/1", "a.example;b.example;c.example;a.example:443", "First_Sysop"},
      {"2:999/2", "other.example", "Other"},
  };
  EXPECT_EQ(lines, expected);
}

TEST(BinkpHosts, LineStandsWhereItsAddressFirstGotAHost) {
  // 2:999/3's first entry gives nothing (INA only), so its line comes after
  // 2:999/4's, with the sysop of the entry that gave the host.
  const std::vector<NodeLine> lines = collected({
      {"2:999/3", ",3,S,T,Ina_Only,-,300,INA:three.example"},
      {"2:999/4", ",4,S,T,Four,-,300,IBN:four.example"},
      {"2:999/3", ",3,S,T,Binkp_Sysop,-,300,INA:three.example,IBN"},
      {"2:999/65555", "Down,5,S,T,Down,-,300,IBN:down.example"},
  });
  const std::vector<NodeLine> expected = {
      {"2:999/4", "four.example", "Four"},
      {"2:999/3", "three.example", "Binkp_Sysop"},
  };
  EXPECT_EQ(lines, expected);
}

TEST(BinkpHosts, HostIsAddedUnlessTheLineHoldsItWhole) {
  // A host that is only part of one already in the line is a new host.
  const std::vector<NodeLine> lines = collected({
      {"2:999/1", ",1,S,T,Sy,-,300,IBN:xa.example:443,IBN:b.example"},
      {"2:999/1", ",1,S,T,Sy,-,300,IBN:a.example,IBN:a.example:44,IBN:b.exampl,IBN:b.example"},
  });
  const std::vector<NodeLine> expected = {
      {"2:999/1", "xa.example:443;b.example;a.example;a.example:44;b.exampl", "Sy"},
  };
  EXPECT_EQ(lines, expected);
}

TEST(BinkpHosts, NothingCollectedHandsOverNothing) {
  EXPECT_TRUE(collected({}).empty());
  EXPECT_TRUE(collected({{"2:999/1", ",1,S,T,Sy,-,300,INA:h.example"}}).empty());
}

}  // namespace
