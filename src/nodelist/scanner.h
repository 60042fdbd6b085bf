// Reads the nodelist once, top to bottom, keeps the current zone, net and
// node from its structure lines (Zone, Region, Host, Hub, Pvt, Down, Hold),
// and hands every line that carries one of the wanted flags, with its full
// address, to a sink as a flagged entry. While it reads, the list's check
// value is computed from the same bytes (nodelist/nodelist_check.h), so
// that a list cut short or damaged is told from a whole one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "text/console.h"
#include "text/function_ref.h"
#include "text/text_reader.h"

// One kept nodelist line: its address "zone:net/node" and the line exactly
// as read (letter case unchanged, line feed included when it had one).
// Both are views, valid only while the sink handles the entry.
struct FlaggedEntry {
  std::string_view address;
  std::string_view line;
};

// What a scan counts.
struct ScanCounts {
  int total_entries = 0;    // nodelist lines processed (comment lines excluded)
  int flagged_entries = 0;  // lines that carry at least one wanted flag
};

// The address of the line being read, as the text "zone:net/node" that its
// entry carries: the first `size` bytes of `text`, with the places where
// the net and the node begin. A structure line changes the part it names
// and the parts after it. A new node is written over the old one, into
// room that is made once, as nearly every line brings one.
struct NodeAddress {
  std::string text = "0:0/0";
  std::size_t size = 5;
  std::size_t net_start = 2;
  std::size_t node_start = 4;
};

inline std::string_view address_text(const NodeAddress& address) {
  return {address.text.data(), address.size};
}

// Node number given to Down and Hold entries; no real node has it.
constexpr const char* unreachable_node = "65555";

enum class ScanResult {
  complete,
  cannot_open,
  read_error,
  check_value_wrong,   // read to its end, but its body does not give its header's check value
  check_value_missing  // read to its end, but it has no header with a check value
};

// Whether the check value in the nodelist's header is compared with its
// body.
enum class ValueCheck { on, off };

// Moves `address` on by one nodelist line (its structure keyword, or its
// node number).
void track_address(std::string_view line, NodeAddress& address);

// Where the flagged entries go as the scanner finds them: `opened`, when
// set, is called once the nodelist is open, before the first line is read;
// `keep` takes each entry at once, in nodelist order. Both refer to
// callables of the caller's, which outlive the scan.
struct EntrySink {
  FunctionRef<void()> opened;
  FunctionRef<void(const FlaggedEntry& entry)> keep;
};

// Scans every line `reader` delivers, handing the flagged entries to `sink`
// and counting the lines in `counts`. A `default_zone` that is not empty is
// the zone and net before the first Zone line. Returns false when reading
// ended in a read error.
bool scan_lines(TextReader& reader, const std::string& default_zone, const FlagList& flags,
                const EntrySink& sink, ScanCounts& counts);

// Prints "Bearbeite PATH", then opens and scans the nodelist at `path`.
// Reports a nodelist that cannot be opened, a read error, and, once the
// list was read to its end while the check is on, a check value that is
// missing or does not match, on the console's standard error; all but the
// wrong value with the reason on the next line. A read error wins: a list
// not read to its end is not checked.
ScanResult scan_nodelist(const std::string& path, const std::string& default_zone,
                         const FlagList& flags, ValueCheck value_check, const EntrySink& sink,
                         ScanCounts& counts, const Console& console);
