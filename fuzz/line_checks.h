// Checks on the node lines and route lines that the builders make from a
// list of flagged entries, shared by the fuzz targets that build them.
#pragma once

#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "output/line_builders.h"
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

// Builds both outputs from `entries` and checks them: every line ends in
// exactly one line feed and holds no other, a node line has the words
// "node", address with domain, host (one that binkd reads as a host: no
// white space, quote or backslash, no leading dash, not digits only), "-"
// and "#", then the comment, the
// counters equal the list sizes, and the route lines pair up with the node
// lines one by one, address for address.
inline void build_and_check_lines(const std::vector<FlaggedEntry>& entries) {
  LineList node_lines;
  LineList route_lines;
  RunCounters counters;
  build_node_lines(entries, fuzz_domain, node_lines, counters);
  build_route_lines(entries, route_lines, counters);
  check(counters.node_lines == static_cast<int>(node_lines.size()), "node_lines counts the list");
  check(counters.route_lines == static_cast<int>(route_lines.size()),
        "route_lines counts the list");
  check(node_lines.size() == route_lines.size(), "one route line per node line");
  const std::string domain = fuzz_domain;
  for (std::size_t i = 0; i < node_lines.size(); ++i) {
    const std::string& node = node_lines[i];
    const std::string& route = route_lines[i];
    check(!node.empty() && node.back() == '\n' && node.find('\n') == node.size() - 1,
          "a node line ends in its only line feed", node);
    check(!route.empty() && route.back() == '\n' && route.find('\n') == route.size() - 1,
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
