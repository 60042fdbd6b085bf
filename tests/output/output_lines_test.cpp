// The writer of the output lines: the node line and the route line of each
// finding, exactly as binkd and itrack read them, counted, built only for
// the files that are wanted, and written into their files as they are
// made, with no more than one piece held.
#include "output/output_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/captured_lines.h"

namespace {

using test_support::CapturedLines;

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
      {"binkd's DNS lookup *, alone, with a port, among hosts", "2:1/17", "*;*:24555;h.example",
       "op", "node 2:1/17@fidonet *;*:24555;h.example - # op\n"},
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
      {"a single digit", "2:1/14", "7", "op", nullptr},
      {"digits with a letter at the end", "2:1/14", "24555x", "op",
       "node 2:1/14@fidonet 24555x - # op\n"},
      {"digits with dots are an address", "2:1/15", "10.0.0.1", "op",
       "node 2:1/15@fidonet 10.0.0.1 - # op\n"},
      {"a dash inside a host", "2:1/16", "in-dash.example", "op",
       "node 2:1/16@fidonet in-dash.example - # op\n"},
      // An address binkd cannot read makes it refuse its whole
      // configuration; odd nodelist lines give such addresses.
      {"an address with a word for its node", "2:999/foo", "h.example", "op", nullptr},
      {"an address without its node", "2:999/", "h.example", "op", nullptr},
      {"an address without its zone", ":999/1", "h.example", "op", nullptr},
      {"an address without its net", "2:/1", "h.example", "op", nullptr},
      {"an address with two colons", "2:9:99/1", "h.example", "op", nullptr},
      {"an address with a blank in its net", "2:99 9/1", "h.example", "op", nullptr},
      {"an address with a blank after it", "2:999/1 ", "h.example", "op", nullptr},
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
    CapturedLines captured("@fidonet");
    add_finding(captured.output, c.address, c.host, c.comment);
    captured.finish();
    const bool written = c.node_line != nullptr;
    EXPECT_EQ(captured.nodes, written ? c.node_line : "");
    const std::string address = c.address;
    EXPECT_EQ(captured.routes, written ? address + ".0 " + address + ".* \n" : "");
    EXPECT_EQ(captured.output.nodes.lines, written ? 1 : 0);
    EXPECT_EQ(captured.output.routes.lines, written ? 1 : 0);
  }
}

// A node that takes IPv6 calls only gets binkd's option "-6" between its
// address and its hosts; the hosts are checked as for any node line.
TEST(OutputLines, Ipv6OnlyPutsItsOptionBeforeTheHosts) {
  const struct {
    const char* host;
    const char* node_line;  // nullptr: no line at all
  } cases[] = {
      {"h.example;*:24555", "node 2:999/1@fidonet -6 h.example;*:24555 - # op\n"},
      {"", nullptr},
      {"-6", nullptr},
      {"h .example", nullptr},
      {"24555", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    CapturedLines captured("@fidonet");
    add_finding(captured.output, "2:999/1", c.host, "op", CallOver::ipv6_only);
    captured.finish();
    const bool written = c.node_line != nullptr;
    EXPECT_EQ(captured.nodes, written ? c.node_line : "");
    EXPECT_EQ(captured.routes, written ? "2:999/1.0 2:999/1.* \n" : "");
  }
}

TEST(OutputLines, OnlyTheFilesWantedGetLinesAndCounts) {
  for (const bool nodes : {false, true}) {
    for (const bool routes : {false, true}) {
      CapturedLines captured("@fidonet", nodes, routes);
      const OutputLines& output = captured.output;
      add_finding(captured.output, "2:999/1", "a.example", "op");
      add_finding(captured.output, "2:999/2", "b.example", "op");
      captured.finish();
      EXPECT_EQ(captured.nodes, nodes ? "node 2:999/1@fidonet a.example - # op\n"
                                        "node 2:999/2@fidonet b.example - # op\n"
                                      : "");
      EXPECT_EQ(captured.routes, routes ? "2:999/1.0 2:999/1.* \n2:999/2.0 2:999/2.* \n" : "");
      EXPECT_EQ(captured.memory.in_place.count("nodes"), nodes ? 1U : 0U);
      EXPECT_EQ(captured.memory.in_place.count("routes"), routes ? 1U : 0U);
      EXPECT_EQ(output.nodes.lines, nodes ? 2 : 0);
      EXPECT_EQ(output.routes.lines, routes ? 2 : 0);
    }
  }
}

// Findings of every length, some lines longer than a whole piece, go into
// the files as they are made: after each finding the file holds every
// line made so far but for less than one piece, the writer holds the rest,
// and the files end up with the lines exactly as a plain joining gives
// them.
TEST(OutputLines, LinesReachTheFileAsTheyAreMadeWithOnePieceHeld) {
  CapturedLines captured("@fidonet");
  OutputLines& output = captured.output;
  std::string expected_nodes;
  std::string expected_routes;
  const auto held_and_written = [&captured](const LineTarget& target, std::size_t handle) {
    EXPECT_LT(target.file.used, output_piece_size);
    EXPECT_EQ(target.file.piece.size(), output_piece_size);
    return captured.memory.written[handle].size() + target.file.used;
  };
  unsigned state = 12345;
  for (int n = 1; n <= 20000; ++n) {
    state = state * 1103515245U + 12345U;
    // Now and then a comment longer than a piece, else one of 0 to 90 bytes.
    const std::size_t comment_size =
        n % 5000 == 0 ? output_piece_size + (state >> 20) : (state >> 16) % 91;
    const std::string address = "2:" + std::to_string(n % 700) + "/" + std::to_string(n);
    const std::string host = "h" + std::to_string(state % 100000) + ".example";
    const std::string comment(comment_size, static_cast<char>('a' + n % 26));
    add_finding(output, address, host, comment);
    expected_nodes += "node " + address + "@fidonet " + host + " - # " + comment + "\n";
    expected_routes += address + ".0 " + address + ".* \n";
    ASSERT_EQ(held_and_written(output.nodes, 0), expected_nodes.size()) << n;
    ASSERT_EQ(held_and_written(output.routes, 1), expected_routes.size()) << n;
  }
  captured.finish();
  EXPECT_EQ(captured.nodes, expected_nodes);
  EXPECT_EQ(captured.routes, expected_routes);
  EXPECT_EQ(output.nodes.lines, 20000);
  EXPECT_EQ(output.routes.lines, 20000);
  for (const std::size_t size : captured.memory.write_sizes) {
    EXPECT_LE(size, output_piece_size);
  }
}

// A wanted file that could not be begun, or was abandoned after a failed
// write, takes no more bytes, but its lines are still counted.
TEST(OutputLines, LinesOfAFileThatCannotBeWrittenAreCounted) {
  test_support::MemoryFiles memory;
  const platform::FileSystem files = memory.operations();
  OutputLines output;
  output.nodes.wanted = true;
  output.routes.wanted = true;
  EXPECT_FALSE(begin_output_file(output.nodes.file, files, ""));
  ASSERT_TRUE(begin_output_file(output.routes.file, files, "routes"));
  abandon_output_file(output.routes.file);
  add_finding(output, "2:999/1", "a.example", "op");
  add_finding(output, "2:999/2", "b.example", "op");
  EXPECT_EQ(output.nodes.lines, 2);
  EXPECT_EQ(output.routes.lines, 2);
  EXPECT_FALSE(commit_output_file(output.nodes.file));
  EXPECT_FALSE(commit_output_file(output.routes.file));
  EXPECT_EQ(memory.write_sizes, std::vector<std::size_t>{});
  EXPECT_TRUE(memory.in_place.empty());
}

}  // namespace
