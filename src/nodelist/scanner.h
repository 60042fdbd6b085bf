// Reads the nodelist once, top to bottom, keeps the current zone, net and
// node from its structure lines (Zone, Region, Host, Hub, Pvt, Down, Hold),
// and keeps every line that carries one of the wanted flags, prefixed with
// its full address, as a flagged entry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "text/console.h"
#include "text/primitives.h"
#include "text/text_reader.h"

// One kept nodelist line: "zone:net/node", a blank, and the line exactly
// as read (letter case unchanged, line feed included when it had one).
using FlaggedEntry = std::string;

struct RunCounters {
  int total_entries = 0;    // nodelist lines processed (comment lines excluded)
  int flagged_entries = 0;  // lines that carry at least one wanted flag
  int node_lines = 0;       // node lines built
  int route_lines = 0;      // route lines built
};

// The address of the line being read.
struct NodeAddress {
  std::string zone = "0";
  std::string net = "0";
  std::string node = "0";
};

// Node number given to Down and Hold entries; no real node has it.
constexpr const char* unreachable_node = "65555";

enum class ScanResult { complete, cannot_open, read_error };

// Moves `address` on by one nodelist line (its structure keyword, or its
// node number).
void track_address(std::string_view line, NodeAddress& address);

// Does the line carry one of the flags, as a field that begins with it?
bool carries_flag(const std::string& line, const FlagList& flags);

// Where the flagged entries go as the scanner makes them: `keep` takes each
// entry at once, in nodelist order (the entry is valid only during the
// call). `opened`, when set, first learns the nodelist's size in bytes (0
// when it cannot be told), so that room can be made for what is to come.
struct EntrySink {
  std::function<void(std::size_t nodelist_bytes)> opened;
  std::function<void(const FlaggedEntry& entry)> keep;
};

// Scans every line `reader` delivers into `entries` and the counters.
// Returns false when reading ended in a read error.
bool scan_lines(TextReader& reader, const std::string& default_zone, const FlagList& flags,
                std::vector<FlaggedEntry>& entries, RunCounters& counters);

// The same, handing each entry to `sink` instead of keeping it in a list,
// so that a large nodelist's entries need not all be held at once.
bool scan_lines(TextReader& reader, const std::string& default_zone, const FlagList& flags,
                const EntrySink& sink, RunCounters& counters);

// Prints "Bearbeite PATH", then opens and scans the nodelist at `path`.
// Reports a nodelist that cannot be opened or a read error on the
// console's standard error.
ScanResult scan_nodelist(const std::string& path, const Settings& settings, const FlagList& flags,
                         std::vector<FlaggedEntry>& entries, RunCounters& counters,
                         const Console& console);

// The same, handing each entry to `sink`.
ScanResult scan_nodelist(const std::string& path, const Settings& settings, const FlagList& flags,
                         const EntrySink& sink, RunCounters& counters, const Console& console);
