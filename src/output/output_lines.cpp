#include "output/output_lines.h"

#include <algorithm>

#include "text/primitives.h"

namespace {

// Whether binkd reads `host`, as the host word of a node line, as the host
// it is. Each rule keeps out a word that binkd reads as something else:
// - an empty host leaves the dash after it in the host's place;
// - a blank or tab ends the host, and binkd takes the rest for the node's
//   password;
// - a word that begins with a dash is an option of the node keyword to
//   binkd, and an unknown one makes it refuse its whole configuration;
// - a double quote or a backslash starts quoting or an escape, which
//   changes the host and swallows the rest of the line;
// - digits only are a port without its host (IBN:24555); binkd takes the
//   number for an IPv4 address (24555 for 0.0.95.235) and calls it.
bool is_usable_host(std::string_view host) {
  if (host.empty() || host.front() == '-') {
    return false;
  }
  // The lowercase letters, most of a host, lie above all of these bytes
  // and pass with one comparison.
  const auto misread = [](char c) {
    return c <= '\\' && (is_word_separator(c) || c == '"' || c == '\\');
  };
  return std::none_of(host.begin(), host.end(), misread) && !all_digits(host);
}

// "zone:net/node", each a run of digits. binkd refuses its whole
// configuration over one node line whose address it cannot read, which an
// odd nodelist line gives: an unknown keyword, a blank in a number field,
// a long line's later piece. Read in one pass, left to right.
bool is_node_address(std::string_view address) {
  std::size_t at = 0;
  const auto skip_digits = [address, &at]() {
    const std::size_t start = at;
    while (at < address.size() && is_digit(address[at])) {
      ++at;
    }
    return at > start;
  };
  const auto skip = [address, &at](char c) {
    if (at == address.size() || address[at] != c) {
      return false;
    }
    ++at;
    return true;
  };
  return skip_digits() && skip(':') && skip_digits() && skip('/') && skip_digits() &&
         at == address.size();
}

// A line that cannot be written still counts; the file's failure is
// reported at its commit, in the file's turn.
template <typename... Texts>
void add_line(LineTarget& target, const Texts&... pieces) {
  append_joined_to_output_file(target.file, pieces...);
  ++target.lines;
}

}  // namespace

void add_finding(OutputLines& output, std::string_view address, std::string_view host,
                 std::string_view comment, CallOver call_over) {
  if (!is_node_address(address) || !is_usable_host(host)) {
    return;
  }
  if (output.nodes.wanted) {
    const std::string_view before_host = call_over == CallOver::ipv6_only ? " -6 " : " ";
    add_line(output.nodes, "node ", address, output.domainname, before_host, host, " - # ", comment,
             "\n");
  }
  if (output.routes.wanted) {
    add_line(output.routes, address, ".0 ", address, ".* \n");
  }
}
