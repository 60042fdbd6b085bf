// Fuzzes the binkp host mode: every line of the input (its line feed kept)
// is one nodelist line, resolved on its own and collected under one of a
// few addresses, so that entries of any shape are merged. Every host
// written must be valid by the mode's rules, checked here by a plain
// reading of them, no host may hold white space or stand twice in a line,
// and each address gets at most one node line of the usual shape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "output/binkp_hosts.h"
#include "output/output_lines.h"
#include "tests/support/captured_lines.h"
#include "text/primitives.h"

namespace {

const std::vector<std::string> addresses = {"2:999/1", "2:999/2", "1:2/3", "2:999/x"};

bool is_lower_address_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// "address" or "address:port" as written: the address lowercase, 1 to 253
// characters, with a dot, not beginning or ending with '.' or '-'; the
// port 1 to 65535 without leading zeros, never binkp's 24554.
void check_host(const std::string& host, const std::string& context) {
  fuzz::check(!host.empty(), "a host is not empty", context);
  for (char c : host) {
    fuzz::check(!is_word_separator(c), "a host holds no white space", context);
  }
  const std::size_t colon = host.find(':');
  const std::string address = host.substr(0, colon);
  fuzz::check(!address.empty() && address.size() <= 253, "an address has 1 to 253 characters",
              context);
  for (char c : address) {
    fuzz::check(is_lower_address_char(c), "an address holds only a-z, 0-9, '-' and '.'", context);
  }
  fuzz::check(address.find('.') != std::string::npos, "an address holds a dot", context);
  for (char edge : {address.front(), address.back()}) {
    fuzz::check(edge != '.' && edge != '-', "an address neither begins nor ends with . or -",
                context);
  }
  if (colon == std::string::npos) {
    return;
  }
  const std::string port = host.substr(colon + 1);
  fuzz::check(!port.empty() && port.size() <= 5 && port[0] != '0', "a port has no leading zero",
              context);
  unsigned long value = 0;
  for (char c : port) {
    fuzz::check(c >= '0' && c <= '9', "a port is digits only", context);
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  fuzz::check(value >= 1 && value <= 65535 && value != 24554,
              "a port is 1 to 65535 and never binkp's own", context);
}

void check_resolved(const std::string& line, bool gives, const BinkpHosts& found) {
  fuzz::check(gives == !found.hosts.empty(), "a line gives something exactly when it has hosts",
              line);
  std::set<std::string> seen;
  for (const std::string& host : found.hosts) {
    check_host(host, line);
    fuzz::check(seen.insert(host).second, "a line gives each host once", line);
  }
  fuzz::check(found.sysop.find('\n') == std::string::npos, "a sysop holds no line feed", line);
}

void check_node_line(std::string_view address, std::string_view hosts, std::string_view comment,
                     std::set<std::string>& addresses_seen) {
  const std::string context(hosts);
  fuzz::check(addresses_seen.insert(std::string(address)).second, "an address gets one node line",
              context);
  std::set<std::string> seen;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(hosts.find(';', start), hosts.size());
    const std::string host(hosts.substr(start, end - start));
    check_host(host, context);
    fuzz::check(seen.insert(host).second, "a node line holds each host once", context);
    if (end == hosts.size()) {
      break;
    }
    start = end + 1;
  }

  test_support::CapturedLines written("@fidonet");
  add_finding(written.output, address, hosts, comment);
  written.finish();
  const std::string& node_text = written.nodes;
  const std::string& route_text = written.routes;
  const std::string a(address);
  if (a == "2:999/x") {
    fuzz::check(node_text.empty() && route_text.empty(),
                "an address that is not three numbers gets no line", a);
    return;
  }
  const std::string expected =
      "node " + a + "@fidonet " + context + " - # " + std::string(comment) + "\n";
  fuzz::check(node_text == expected, "the node line's shape", node_text);
  fuzz::check(route_text == a + ".0 " + a + ".* \n", "the route line's shape", route_text);
  fuzz::check(node_text.find('\n') == node_text.size() - 1, "a node line's only line feed ends it",
              node_text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  BinkpHostCollection collection;
  BinkpHosts found;
  std::size_t start = 0;
  while (start < input.size()) {
    const std::size_t line_feed = input.find('\n', start);
    const std::size_t end = line_feed == std::string::npos ? input.size() : line_feed + 1;
    const std::string line = input.substr(start, end - start);
    check_resolved(line, resolve_binkp_hosts(line, found), found);
    collect_binkp_hosts(addresses[line.size() % addresses.size()], line, collection);
    start = end;
  }
  std::set<std::string> addresses_seen;
  hand_over_node_lines(collection,
                       [&addresses_seen](std::string_view address, std::string_view hosts,
                                         std::string_view comment) {
                         check_node_line(address, hosts, comment, addresses_seen);
                       });
  return 0;
}
