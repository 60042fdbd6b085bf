#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/line_builders.h"

namespace {

// binkd splits a node line at blanks and tabs, so a host with white space
// in it would hand binkd a wrong host and the rest as the node's password.
// Such a finding gives neither a node line nor a route line.
TEST(HostWhiteSpace, HostWithWhiteSpaceGivesNoLine) {
  const struct {
    const char* what;
    const char* entry;
    std::vector<std::string> node_lines;
  } cases[] = {
      {"pvt system name that is itself a flag: the ordinary walk turns it into two words",
       // The line is built during the walk, before the walk lowercases the location.
       "2:999/126 Pvt,126,IBN:pvt.example,Town,Pat_Pvt,-,300,CM\n",
       {"node 2:999/126@fidonet pvt.example - # Town\n"}},
      {"system name with a tab",
       "2:999/127 ,127,bbs\tname.example,Town,Jo,-,300,IBN:a.example\n",
       {}},
      {"system name with a carriage return",
       "2:999/128 ,128,bbs.example\r,Town,Jo,-,300,IBN\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LineList node_lines;
    LineList route_lines;
    RunCounters counters;
    build_node_lines({c.entry}, "@fidonet", node_lines, counters);
    build_route_lines({c.entry}, route_lines, counters);
    EXPECT_EQ(node_lines, c.node_lines);
    EXPECT_EQ(route_lines.size(), c.node_lines.size());
    EXPECT_EQ(counters.node_lines, static_cast<int>(c.node_lines.size()));
  }
}

}  // namespace
