// The writer of the output lines: the node line and the route line of each
// finding, exactly as binkd and itrack read them, counted, and built only
// for the files that are wanted, after whatever the texts already hold.
#include "output/output_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

OutputLines both_wanted(std::string_view domainname) {
  OutputLines output;
  output.domainname = domainname;
  output.nodes.wanted = true;
  output.routes.wanted = true;
  return output;
}

TEST(OutputLines, OneNodeLineAndOneRouteLinePerFinding) {
  const struct {
    const char* what;
    const char* address;
    const char* host;
    const char* comment;
    const char* node_line;  // nullptr: no line at all
  } cases[] = {
      {"a host from a flag", "2:999/123", "bbs.host.example", "jane_doe",
       "node 2:999/123@fidonet bbs.host.example - # jane_doe\n"},
      {"an empty comment", "2:998/130", "short.example.net", "",
       "node 2:998/130@fidonet short.example.net - # \n"},
      {"a comment with blanks stays whole", "2:1/2", "h.example", "ina h.example",
       "node 2:1/2@fidonet h.example - # ina h.example\n"},
      {"a host text of several hosts and a port passes as it is", "2:1/3", "h1.example;h2:24555",
       "op", "node 2:1/3@fidonet h1.example;h2:24555 - # op\n"},
      // binkd would take the dash after it as the host, or the part after
      // the white space as the node's password.
      {"an empty host", "2:1/4", "", "op", nullptr},
      {"a host with a blank", "2:1/5", "ibn pvt.example", "op", nullptr},
      {"a host with a tab", "2:1/6", "bbs\tname.example", "op", nullptr},
      {"a host with a carriage return", "2:1/7", "bbs.example\r", "op", nullptr},
      {"a host with a line feed", "2:1/8", "bbs\n.example", "op", nullptr},
      {"a host with a vertical tab", "2:1/9", "bbs\v.example", "op", nullptr},
      {"a host with a form feed", "2:1/10", "bbs\f.example", "op", nullptr},
      // binkd would take it for an option of the node keyword.
      {"a host that begins with a dash", "2:1/11", "-dash.example", "op", nullptr},
      // binkd would start quoting or an escape and swallow the rest.
      {"a host with a double quote", "2:1/12", "quote\".example", "op", nullptr},
      {"a host with a backslash", "2:1/13", "back\\slash.example", "op", nullptr},
      // A port without its host, which binkd would call as an IPv4 address.
      {"a host of digits only", "2:1/14", "24555", "op", nullptr},
      {"digits with dots are an address", "2:1/15", "10.0.0.1", "op",
       "node 2:1/15@fidonet 10.0.0.1 - # op\n"},
      {"a dash inside a host", "2:1/16", "in-dash.example", "op",
       "node 2:1/16@fidonet in-dash.example - # op\n"},
      // An address binkd cannot read makes it refuse its whole
      // configuration; odd nodelist lines give such addresses.
      {"an address with a word for its node", "2:999/foo", "h.example", "op", nullptr},
      {"an address without its node", "2:999/", "h.example", "op", nullptr},
      {"an address whose node is a flag", "2:999/ibn:x.example", "h.example", "op", nullptr},
      {"no address", "", "h.example", "op", nullptr},
      {"an address without a slash", "2:999", "h.example", "op", nullptr},
      {"slash and colon swapped", "2/999:1", "h.example", "op", nullptr},
      {"an address with two slashes", "2:999/1/2", "h.example", "op", nullptr},
      {"a signed node number", "2:999/-1", "h.example", "op", nullptr},
      {"a zone and net of zeros are numbers", "0:0/1", "h.example", "op",
       "node 0:0/1@fidonet h.example - # op\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OutputLines output = both_wanted("@fidonet");
    add_finding(output, c.address, c.host, c.comment);
    const bool written = c.node_line != nullptr;
    EXPECT_EQ(output.nodes.text, written ? c.node_line : "");
    const std::string address = c.address;
    EXPECT_EQ(output.routes.text, written ? address + ".0 " + address + ".* \n" : "");
    EXPECT_EQ(output.nodes.lines, written ? 1 : 0);
    EXPECT_EQ(output.routes.lines, written ? 1 : 0);
  }
}

TEST(OutputLines, OnlyTheFilesWantedGetLinesAndCounts) {
  for (const bool nodes : {false, true}) {
    for (const bool routes : {false, true}) {
      OutputLines output;
      output.domainname = "@fidonet";
      output.nodes.wanted = nodes;
      output.routes.wanted = routes;
      add_finding(output, "2:999/1", "a.example", "op");
      add_finding(output, "2:999/2", "b.example", "op");
      EXPECT_EQ(output.nodes.text, nodes ? "node 2:999/1@fidonet a.example - # op\n"
                                           "node 2:999/2@fidonet b.example - # op\n"
                                         : "");
      EXPECT_EQ(output.routes.text, routes ? "2:999/1.0 2:999/1.* \n2:999/2.0 2:999/2.* \n" : "");
      EXPECT_EQ(output.nodes.lines, nodes ? 2 : 0);
      EXPECT_EQ(output.routes.lines, routes ? 2 : 0);
    }
  }
}

TEST(OutputLines, AppendsAfterWhatTheTextsHold) {
  OutputLines output = both_wanted("");
  output.nodes.text = "earlier\n";
  output.nodes.lines = 3;
  output.routes.text = "earlier\n";
  reserve_output_texts(output, 1000);
  add_finding(output, "1:2/3", "h.example", "c");
  EXPECT_EQ(output.nodes.text, "earlier\nnode 1:2/3 h.example - # c\n");
  EXPECT_EQ(output.routes.text, "earlier\n1:2/3.0 1:2/3.* \n");
  EXPECT_EQ(output.nodes.lines, 4);
  EXPECT_EQ(output.routes.lines, 1);
}

}  // namespace
