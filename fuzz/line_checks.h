// Checks on the node lines and route lines that host extraction and the
// writer make from flagged entries, shared by the fuzz targets that build
// them.
#pragma once

#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "output/host_extraction.h"
#include "output/output_lines.h"
#include "tests/support/collecting_sink.h"
#include "tests/support/written_entries.h"
#include "text/primitives.h"

namespace fuzz {

constexpr const char* fuzz_domain = "@fidonet";

// The first `count` words of a line, split at single blanks, and the rest
// of the line as one more word; fewer when the line has fewer blanks.
inline std::vector<std::string> leading_words(const std::string& line, std::size_t count) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (words.size() < count) {
    const std::size_t blank = line.find(' ', start);
    if (blank == std::string::npos) {
      break;
    }
    words.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
  words.push_back(line.substr(start));
  return words;
}

// The lines of the entries, as the program writes them: host extraction
// into the writer, with the files wanted as given.
inline test_support::WrittenLines write_entries(const std::vector<test_support::KeptEntry>& entries,
                                                bool nodes_wanted, bool routes_wanted) {
  return test_support::write_entries(entries, fuzz_domain, nodes_wanted, routes_wanted);
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t line_feed = text.find('\n', start);
    const std::size_t end = line_feed == std::string::npos ? text.size() : line_feed + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Builds both outputs from `entries` and checks them: every line ends in
// exactly one line feed and holds no other, a node line has the words
// "node", address with domain, host (one that binkd reads as a host: no
// white space, quote or backslash, no leading dash, not digits only), "-"
// and "#", then the comment, the counts equal the numbers of lines, the route lines
// pair up with the node lines one by one, address for address, and each
// file alone gets the same lines as both together.
inline void build_and_check_lines(const std::vector<test_support::KeptEntry>& entries) {
  const test_support::WrittenLines both = write_entries(entries, true, true);
  const std::vector<std::string> node_lines = lines_of(both.nodes);
  const std::vector<std::string> route_lines = lines_of(both.routes);
  check(both.node_lines == static_cast<int>(node_lines.size()), "node lines are counted");
  check(both.route_lines == static_cast<int>(route_lines.size()), "route lines are counted");
  check(node_lines.size() == route_lines.size(), "one route line per node line");
  check(write_entries(entries, true, false).nodes == both.nodes,
        "the node lines alone are the same lines");
  check(write_entries(entries, false, true).routes == both.routes,
        "the route lines alone are the same lines");
  const std::string domain = fuzz_domain;
  for (std::size_t i = 0; i < node_lines.size(); ++i) {
    const std::string& node = node_lines[i];
    const std::string& route = route_lines[i];
    check(node.back() == '\n' && node.find('\n') == node.size() - 1,
          "a node line ends in its only line feed", node);
    check(route.back() == '\n' && route.find('\n') == route.size() - 1,
          "a route line ends in its only line feed", route);

    // The comment, last, is a field as the flag walks left it: a handled
    // flag field has blanks in place of its colons.
    const std::vector<std::string> words = leading_words(node.substr(0, node.size() - 1), 5);
    check(words.size() == 6, "a node line has five words before its comment", node);
    check(words[0] == "node", "a node line starts with node");
    check(words[1].size() > domain.size() &&
              words[1].compare(words[1].size() - domain.size(), domain.size(), domain) == 0,
          "the domain follows a non-empty address", node);
    check(!words[2].empty(), "a node line has a host", node);
    bool digits_only = true;
    for (char c : words[2]) {
      check(!is_word_separator(c), "a host holds no white space", node);
      check(c != '"' && c != '\\', "a host holds no quote or backslash", node);
      digits_only = digits_only && c >= '0' && c <= '9';
    }
    check(words[2].front() != '-', "a host does not begin with a dash", node);
    check(!digits_only, "a host is not digits only", node);
    check(words[3] == "-" && words[4] == "#", "the host is followed by - and #", node);

    const std::string address = words[1].substr(0, words[1].size() - domain.size());
    check(route == address + ".0 " + address + ".* \n", "the route line of the same address",
          node + route);
  }
}

}  // namespace fuzz
