// The node lines of the binkp host mode, collected from the flagged
// entries: one line per address, at the place where the address first got
// a host, holding the hosts of every later entry for that address too,
// each once, with the sysop and the IPv6 switch (INO4) of the entry that
// gave the first host. They
// are written once the whole nodelist is in, as any later entry may still
// add a host to any line.
//
// A large nodelist gives hundreds of thousands of lines, so they are kept
// in a compact form, a few bytes per address beside the line's own text,
// without an allocation per entry, and whether an address had a line
// before is mostly told by a table of bits, a byte per line, whose word
// for an address is fetched while the entry's line is read. Its
// invariants:
// - An address "zone:net/node" whose parts have 1 to 5 digits each, as
//   every real one has, is packed into the low 60 bits of a key: per part
//   its number of digits (3 bits, so that "02" and "2" stay apart) and its
//   value (17 bits), the zone highest. Any other address (longer numbers,
//   an odd address that will get no line) is kept as text, once, and its
//   key is odd_address_mark with its number. A line's key in `lines` also
//   carries the bit ipv6_only_bit when its first entry carries INO4.
// - Every entry that gives hosts first adds a line of its own: its key to
//   `lines` and its text to `text_blocks`, both in the order of the lines.
//   A text stands whole in one block: the sizes of the hosts and of the
//   sysop (one byte each below 255, else the byte 255 and the size's
//   bytes), then the hosts and the sysop.
// - `seen` is a filter of the packed keys that have a line, one word of 64
//   bits chosen by the key with two of its bits set, at least 8 bits per
//   line: a key whose two bits are not both set has no line before. A
//   line whose key has them both (a few in a hundred, and every one of an
//   address listed twice), and every line of an odd address, is a
//   `suspect`, kept with the place of its text.
// - Once all entries are in, the suspects are settled (settle_suspects):
//   a suspect whose address has an earlier line is merged into the first
//   line of its address, which takes the hosts it lacks, and gets no line
//   of its own.
// tests/support/plain_binkp_hosts.h has the plain form of the same
// rules, a map from the address text to its line, which the tests and the
// fuzz target compare this with.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "output/binkp_hosts.h"
#include "output/output_lines.h"

// One block of the lines' texts: the first `used` bytes are texts.
struct BinkpTextBlock {
  std::vector<char> bytes;
  std::size_t used = 0;
};

// A line whose address may have had a line before, and where its text is.
struct BinkpSuspect {
  std::uint64_t key = 0;
  std::size_t line = 0;
  std::size_t block = 0;
  std::size_t offset = 0;
};

struct BinkpNodeLines {
  BinkpRules rules;
  std::deque<std::uint64_t> lines;  // the key of each line's address
  std::vector<BinkpTextBlock> text_blocks;
  std::vector<std::uint64_t> seen;  // 2^seen_bits words
  unsigned seen_bits = 0;
  std::vector<BinkpSuspect> suspects;     // in the order of their lines
  std::deque<std::string> odd_addresses;  // a deque, so that the map's views stay valid
  std::unordered_map<std::string_view, std::uint64_t> key_of_odd_address;
  BinkpHosts found;  // working space reused from entry to entry
};

// Adds the hosts of one flagged entry, its address (the scanner's
// "zone:net/node") and its nodelist line, to the lines.
void collect_binkp_hosts(std::string_view address, std::string_view line, BinkpNodeLines& lines);

// Hands every collected line to the writer, in order, each address once.
void write_binkp_node_lines(const BinkpNodeLines& lines, OutputLines& output);
