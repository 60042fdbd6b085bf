// The binkp host rules of one nodelist line ("binkdhosts fts5001"): the
// binkp hosts a node publishes by the Internet flags of FTS-5001, each
// with its port, as binkd reads them in one node line ("host1;host2:port2")
// and tries them in turn. An IBN flag is a host, a port, or both; one
// without a host means the node's default addresses (every INA address,
// else the first address of another protocol's flag, else its system name
// when that is a host name), or, where that is asked for and the node has
// none, binkd's own DNS lookup `*`. An address is a host name or an IPv6
// address in brackets. INO4 (FTS-1038) says the node takes IPv6 calls
// only. Nodes that speak no binkp (INA, ITN, IFC only) give nothing. The
// lines of one address are merged elsewhere (output/binkp_node_lines.h).
//
// As every flagged entry of a large nodelist passes through here, the
// line is read with two shortcuts, which binkp_hosts.cpp explains where
// they stand: its commas are found sixteen bytes at a time (never reading
// past the line), and a flag whose first byte is neither I nor white
// space is passed over unread. tests/support/plain_binkp_hosts.h reads the
// same rules plainly; the tests and the fuzz target compare the two.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What one nodelist line gives.
struct BinkpHosts {
  std::string hosts;       // in flag order, each once, joined by ';' ("host" or "host:port")
  std::string_view sysop;  // its sysop field, a view into the line
  bool ipv6_only = false;  // the line carries INO4: the node takes no IPv4 calls
  // Working space during a call: the places of the line's commas, its IBN
  // values, its default addresses.
  std::vector<std::size_t> commas;
  std::vector<std::string_view> ibn_values;
  std::vector<std::string_view> default_addresses;
};

// Does the ';'-joined list of hosts hold `host` as one of its items?
bool holds_host(std::string_view joined, std::string_view host);

// Calls `each` with every host of a ';'-joined list, in order.
template <typename Each>
void for_each_host(std::string_view joined, Each each) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(joined.find(';', start), joined.size());
    each(joined.substr(start, end - start));
    if (end == joined.size()) {
      return;
    }
    start = end + 1;
  }
}

// How the rules read an IBN flag that needs the default address of a node
// that has none.
struct BinkpRules {
  // true ("binkdstar on"): it gives the host `*` (with the flag's port),
  // which binkd looks up in DNS below its root-domain; false: nothing.
  bool star_for_missing_address = false;
};

// Resolves one nodelist line as read (without the address before it).
// Returns false, with `resolved` emptied, when the line gives no host.
bool resolve_binkp_hosts(std::string_view line, const BinkpRules& rules, BinkpHosts& resolved);
