// The binkp host rules of one nodelist line ("binkdhosts fts1038"): the
// binkp hosts a node publishes, each with its port, as binkd reads them in
// one node line ("host1;host2:port2") and tries them in turn. An IBN flag
// is a host, a port, or both; one without a host means the node's default
// address (its INA host, else its system name when that is a host name).
// Nodes that speak no binkp (INA, ITN, IFC only) give nothing. The lines
// of one address are merged elsewhere (output/binkp_node_lines.h).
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
  // Working space during a call: the places of the line's commas, its IBN
  // values.
  std::vector<std::size_t> commas;
  std::vector<std::string_view> ibn_values;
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

// Resolves one nodelist line as read (without the address before it).
// Returns false, with `found` emptied, when the line gives no host.
bool resolve_binkp_hosts(std::string_view line, BinkpHosts& found);
