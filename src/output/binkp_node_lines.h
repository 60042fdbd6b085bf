// The node lines of the binkp host mode, collected from the flagged
// entries: one line per address, at the place where the address first got
// a host, holding the hosts of every later entry for that address too,
// each once, with the sysop and the IPv6 switch (INO4) of the entry that
// gave the first host. They are written once the whole nodelist is in, as
// any later entry may still add a host to any line.
//
// A large nodelist gives hundreds of thousands of lines, so each line's
// text (address, hosts, sysop, IPv6 switch) is kept in a few large blocks,
// in the order of the lines, without an allocation of its own. An
// ordinary hash map from the address, packed into a number, to the place
// of its line's text finds the line of an address seen before; the hosts
// that later entries add to a line are kept beside it, in a map from that
// place.
//
// The map's memory comes from a monotonic resource: nothing is ever
// erased from it, so its entries need no allocation and no freeing one by
// one (which took about a tenth of the mode's time on a large list). The
// bucket arrays it outgrows stay in that resource until the end, at most
// as much again as the last one (8 bytes a bucket).
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "output/binkp_hosts.h"
#include "output/output_lines.h"

// One block of the lines' texts: the first `used` of its `size` bytes are
// texts, each whole in one block. The bytes are left uninitialized, so that
// the system gives a block's pages only as texts fill them.
struct BinkpTextBlock {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::size_t used = 0;
};

// The hosts later entries gave a line, each once, that its own lacked.
struct BinkpLaterHosts {
  std::string joined;                   // in the order given, joined by ';'
  std::unordered_set<std::string> all;  // the same, to find one at once
};

struct BinkpNodeLines {
  BinkpRules rules;
  std::vector<BinkpTextBlock> text_blocks;
  // The key of an address: "zone:net/node" of 1 to 5 digits each packed
  // into a number, any other address a number of its own from
  // `odd_address_keys`. The place of a text: its block, then its offset.
  std::pmr::monotonic_buffer_resource address_map_memory;
  std::pmr::unordered_map<std::uint64_t, std::uint64_t> line_of_address{&address_map_memory};
  std::unordered_map<std::string, std::uint64_t> odd_address_keys;
  std::unordered_map<std::uint64_t, BinkpLaterHosts> later_hosts;  // by place of the line's text
  BinkpHosts entry_hosts;  // working space reused from entry to entry
};

// Adds the hosts of one flagged entry, its address (the scanner's
// "zone:net/node") and its nodelist line, to the lines.
void collect_binkp_hosts(std::string_view address, std::string_view line, BinkpNodeLines& lines);

// Hands every collected line to the writer, in order, each address once.
void write_binkp_node_lines(const BinkpNodeLines& lines, OutputLines& output);
