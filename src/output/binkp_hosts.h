// The binkp host mode ("binkdhosts fts1038"): node lines that give binkd
// every binkp host a node publishes, each with its port, in one line per
// address ("host1;host2:port2"), as binkd tries them in turn. An IBN flag
// is a host, a port, or both; one without a host means the node's INA
// host, else its system name when that is a host name. Nodes that speak
// no binkp (INA, ITN, IFC only) get no line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What one nodelist line gives: its binkp hosts in flag order, each once
// ("host" or "host:port", lowercase), and its sysop field.
struct BinkpHosts {
  std::vector<std::string> hosts;
  std::string sysop;
  std::vector<std::string_view> fields;  // working space: the line's fields during a call
};

// Resolves one nodelist line as read (without the address before it).
// Returns false, with `found` emptied, when the line gives no host.
bool resolve_binkp_hosts(std::string_view line, BinkpHosts& found);

// One node line being collected: the hosts joined by ';' and the sysop of
// the entry that first gave the address a host.
struct BinkpNodeLine {
  std::string address;
  std::string hosts;
  std::string sysop;
};

// The node lines collected so far, in the order in which their addresses
// first got a host. It holds one line per address, however long the
// nodelist.
struct BinkpHostCollection {
  std::vector<BinkpNodeLine> lines;
  std::unordered_map<std::string, std::size_t> line_of_address;
  BinkpHosts scratch;  // working space reused from entry to entry
};

// Adds the hosts of one flagged entry, its address (the scanner's
// "zone:net/node") and its nodelist line, to the collection.
void collect_binkp_hosts(std::string_view address, std::string_view line,
                         BinkpHostCollection& collection);

// Receives one finished node line: address, hosts joined by ';', comment.
using NodeLineFunction =
    std::function<void(std::string_view address, std::string_view hosts, std::string_view comment)>;

// Hands every collected node line to `take`, in order.
void hand_over_node_lines(const BinkpHostCollection& collection, const NodeLineFunction& take);
