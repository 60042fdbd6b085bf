#include "output/output_lines.h"

#include <array>

namespace {

// What a byte is to the checks of a node line's words: each byte has
// exactly one class, a bit of its own, so that the classes met in a word
// gather into one value.
enum ByteClass : unsigned {
  digit = 1,            // 0 to 9
  misread_in_host = 2,  // white space, a double quote, a backslash
  other_byte = 4,       // any other byte
};

constexpr std::array<ByteClass, 256> make_byte_classes() {
  std::array<ByteClass, 256> classes{};
  for (ByteClass& c : classes) {
    c = other_byte;
  }
  for (unsigned c = '0'; c <= '9'; ++c) {
    classes[c] = digit;
  }
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r', '"', '\\'}) {
    classes[static_cast<unsigned char>(c)] = misread_in_host;
  }
  return classes;
}

constexpr std::array<ByteClass, 256> byte_classes = make_byte_classes();

ByteClass class_of(char c) {
  return byte_classes[static_cast<unsigned char>(c)];
}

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
// The classes of its bytes, gathered in one pass, tell the last two.
bool is_usable_host(std::string_view host) {
  if (host.empty() || host.front() == '-') {
    return false;
  }
  unsigned classes_met = 0;
  for (const char c : host) {
    classes_met |= class_of(c);
  }
  return (classes_met & misread_in_host) == 0 && classes_met != digit;
}

// "zone:net/node", each a run of digits. binkd refuses its whole
// configuration over one node line whose address it cannot read, which an
// odd nodelist line gives: an unknown keyword, a blank in a number field,
// a long line's later piece. Read in one pass: a run of digits, each run
// but the last closed by the next of the two separators.
bool is_node_address(std::string_view address) {
  constexpr std::string_view separators = ":/";
  std::size_t runs_closed = 0;
  std::size_t run_length = 0;
  for (const char c : address) {
    if (class_of(c) == digit) {
      ++run_length;
    } else if (run_length > 0 && runs_closed < separators.size() && c == separators[runs_closed]) {
      ++runs_closed;
      run_length = 0;
    } else {
      return false;
    }
  }
  return runs_closed == separators.size() && run_length > 0;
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
