// Fuzzes the binkp host mode: every line of the input (its line feed kept)
// is one nodelist line, resolved on its own and collected under one of a
// few addresses, so that entries of any shape are merged, with binkdstar
// off and on. Each line must give exactly the hosts, the sysop and the
// IPv6 switch of the plain reading of the rules
// (tests/support/plain_binkp_hosts.h), and every host must be valid by a
// reading of the rules' outcome of its own; the collection must write the
// node-line and routing files of the plain map from address to line, byte
// for byte, every node line of the usual shape and each address once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "output/binkp_hosts.h"
#include "output/ipv6_address.h"
#include "tests/support/plain_binkp_hosts.h"
#include "text/primitives.h"

namespace {

// Addresses that pack, that differ only by a leading zero, that are too
// long to pack, and that binkd cannot read.
const std::vector<std::string> addresses = {"2:999/1", "2:999/2", "02:999/1",
                                            "1:2/3",   "2:999/x", "2:999/1234567"};

bool is_lower_address_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// "address" or "address:port" as written: the address lowercase, 1 to 253
// characters, with a dot, not beginning or ending with '.' or '-', or an
// IPv6 address in brackets, lowercase, or `*` with binkdstar on; the port
// 1 to 65535 without leading zeros, never binkp's 24554.
void check_host(const std::string& host, bool star, const std::string& context) {
  fuzz::check(!host.empty(), "a host is not empty", context);
  for (char c : host) {
    fuzz::check(!is_word_separator(c), "a host holds no white space", context);
  }
  const std::size_t bracket = host.front() == '[' ? host.find(']') : 0;
  fuzz::check(bracket != std::string::npos, "a bracket is closed", context);
  const std::size_t colon = host.find(':', bracket);
  const std::string address = host.substr(0, colon);
  if (address.front() == '[') {
    fuzz::check(address.back() == ']' && is_ipv6_address(address.substr(1, address.size() - 2)),
                "an IPv6 address in brackets", context);
    for (char c : address) {
      fuzz::check(!(c >= 'A' && c <= 'Z'), "an IPv6 address is lowercase", context);
    }
  } else if (address == "*") {
    fuzz::check(star, "a host is * only with binkdstar on", context);
  } else {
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

void check_resolved(const std::string& line, bool star, BinkpHosts& found) {
  const bool gives = resolve_binkp_hosts(line, BinkpRules{star}, found);
  const test_support::PlainHosts plain = test_support::plain_binkp_hosts(line, star);
  std::vector<std::string> hosts;
  if (gives) {
    for_each_host(found.hosts, [&hosts](std::string_view host) { hosts.emplace_back(host); });
  }
  fuzz::check(gives == !hosts.empty(), "a line gives something exactly when it has hosts", line);
  fuzz::check(hosts == plain.hosts, "the hosts of the plain reading", line);
  fuzz::check(found.sysop == plain.sysop, "the sysop of the plain reading", line);
  fuzz::check(found.ipv6_only == plain.ipv6_only, "the IPv6 switch of the plain reading", line);
  std::set<std::string> seen;
  for (const std::string& host : hosts) {
    check_host(host, star, line);
    fuzz::check(seen.insert(host).second, "a line gives each host once", line);
  }
  fuzz::check(found.sysop.find('\n') == std::string_view::npos, "a sysop holds no line feed", line);
}

// Every node line: "node ADDRESS@fidonet [-6 ]HOSTS - # COMMENT", each
// address once, each host valid and once in its line; its route line
// beside it.
void check_written(const std::string& nodes, const std::string& routes, bool star) {
  std::set<std::string> addresses_seen;
  std::size_t start = 0;
  std::size_t route_start = 0;
  while (start < nodes.size()) {
    const std::size_t end = nodes.find('\n', start);
    fuzz::check(end != std::string::npos, "a node line ends in a line feed", nodes);
    const std::string line = nodes.substr(start, end - start);
    fuzz::check(line.compare(0, 5, "node ") == 0, "a node line begins with node", line);
    const std::size_t at = line.find("@fidonet ");
    fuzz::check(at != std::string::npos, "the domain follows the address", line);
    const std::string address = line.substr(5, at - 5);
    fuzz::check(addresses_seen.insert(address).second, "an address gets one node line", line);
    const std::size_t hosts_start = line.compare(at + 9, 3, "-6 ") == 0 ? at + 12 : at + 9;
    const std::size_t hosts_end = line.find(" - # ", hosts_start);
    fuzz::check(hosts_end != std::string::npos, "the hosts end before the comment", line);
    std::set<std::string> seen;
    for_each_host(std::string_view(line).substr(hosts_start, hosts_end - hosts_start),
                  [&](std::string_view host) {
                    check_host(std::string(host), star, line);
                    fuzz::check(seen.insert(std::string(host)).second,
                                "a node line holds each host once", line);
                  });
    const std::string route = address + ".0 " + address + ".* \n";
    fuzz::check(routes.compare(route_start, route.size(), route) == 0,
                "the route line of the node line", line);
    route_start += route.size();
    start = end + 1;
  }
  fuzz::check(route_start == routes.size(), "one route line per node line", routes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  test_support::BinkpEntries entries;
  BinkpHosts found;
  std::size_t start = 0;
  while (start < input.size()) {
    const std::size_t line_feed = input.find('\n', start);
    const std::size_t end = line_feed == std::string::npos ? input.size() : line_feed + 1;
    const std::string line = input.substr(start, end - start);
    check_resolved(line, false, found);
    check_resolved(line, true, found);
    entries.emplace_back(addresses[line.size() % addresses.size()], line);
    start = end;
  }
  for (const bool star : {false, true}) {
    const std::pair<std::string, std::string> written =
        test_support::node_line_texts(entries, star);
    fuzz::check(written == test_support::plain_node_line_texts(entries, star),
                "the node lines of the plain map", written.first);
    check_written(written.first, written.second, star);
  }
  return 0;
}
