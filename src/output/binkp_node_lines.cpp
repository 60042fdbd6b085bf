#include "output/binkp_node_lines.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "platform/cache_hint.h"

namespace {

// The packed address: three parts of 20 bits, the zone highest.
constexpr unsigned part_bits = 20;
constexpr unsigned value_bits = 17;
constexpr std::size_t max_part_digits = 5;
constexpr std::uint64_t value_mask = (std::uint64_t{1} << value_bits) - 1;
constexpr std::uint64_t odd_address_mark = std::uint64_t{1} << 63;

// A line's key in `lines` may carry this bit beside its address: the
// entry that gave the line its first host carries INO4.
constexpr std::uint64_t ipv6_only_bit = std::uint64_t{1} << 62;

std::uint64_t address_key(std::uint64_t line_key) {
  return line_key & ~ipv6_only_bit;
}

// The text blocks: the first of 64 KiB, each next one twice the size of
// the one before up to 1 MiB, so that a small nodelist takes little room
// and a large one few blocks.
constexpr std::size_t first_text_block_size = std::size_t{1} << 16;
constexpr std::size_t largest_text_block_size = std::size_t{1} << 20;

// The filter of keys that have a line: at first 2^10 words, and never
// fewer than 8 bits per line.
constexpr unsigned first_seen_bits = 10;
constexpr std::size_t least_bits_per_line = 8;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Packs the part of 1 to 5 digits that begins at `p` into the low bits of
// `packed`, moving the rest up; `p` moves past it. False when there is no
// such part.
bool pack_part(const char*& p, const char* end, std::uint64_t& packed) {
  const char* const start = p;
  std::uint64_t value = 0;
  while (p != end && is_digit(*p)) {
    value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    ++p;
  }
  const std::uint64_t digits = static_cast<std::uint64_t>(p - start);
  if (digits == 0 || digits > max_part_digits) {
    return false;
  }
  packed = packed << part_bits | digits << value_bits | value;
  return true;
}

// Packs "zone:net/node", each part 1 to 5 digits; false for any other text.
bool pack_address(std::string_view address, std::uint64_t& packed) {
  const char* p = address.data();
  const char* const end = p + address.size();
  packed = 0;
  return pack_part(p, end, packed) && p != end && *p++ == ':' && pack_part(p, end, packed) &&
         p != end && *p++ == '/' && pack_part(p, end, packed) && p == end;
}

// The longest text of a packed address.
constexpr std::size_t max_packed_text = 3 * max_part_digits + 2;

constexpr std::uint64_t part_mask = (std::uint64_t{1} << part_bits) - 1;

// Writes the digits of a packed part at `out`; returns where they end.
char* put_part(char* out, std::uint64_t part) {
  char* const end = out + (part >> value_bits & 7);
  std::uint64_t value = part & value_mask;
  for (char* p = end; p != out;) {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return end;
}

// The texts of packed addresses, one after another: the zone and the net
// are written again only when they change, as from line to line they
// mostly stay.
struct AddressText {
  std::string text = std::string(max_packed_text, '\0');
  std::uint64_t zone_and_net = 0;  // of the text; 0: none yet (a part has digits)
  std::size_t node_start = 0;
};

std::string_view unpacked_address(std::uint64_t packed, AddressText& address) {
  char* const start = address.text.data();
  const std::uint64_t zone_and_net = packed >> part_bits;
  if (zone_and_net != address.zone_and_net) {
    char* p = put_part(start, zone_and_net >> part_bits);
    *p++ = ':';
    p = put_part(p, zone_and_net & part_mask);
    *p++ = '/';
    address.zone_and_net = zone_and_net;
    address.node_start = static_cast<std::size_t>(p - start);
  }
  const char* const end = put_part(start + address.node_start, packed & part_mask);
  return {start, static_cast<std::size_t>(end - start)};
}

// The word of the filter for `key`, of 2^seen_bits words, and its two
// bits there: bits of the key's product with 2^64 divided by the golden
// ratio, which spreads neighbouring keys; the top ones choose the word,
// the twelve below them the two bits. (The low bits of a product depend
// on the low bits of the key only.)
struct SeenPlace {
  std::size_t word;
  std::uint64_t bits;
};

SeenPlace seen_place(std::uint64_t key, unsigned seen_bits) {
  const std::uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
  const std::uint64_t below = mixed >> (64 - seen_bits - 12);
  return {static_cast<std::size_t>(mixed >> (64 - seen_bits)),
          std::uint64_t{1} << (below & 63) | std::uint64_t{1} << (below >> 6 & 63)};
}

// Keeps at least least_bits_per_line bits per line: a filter twice the
// size is made from the keys of the lines.
void make_room_in_seen(BinkpNodeLines& c) {
  if (!c.seen.empty() && (c.lines.size() + 1) * least_bits_per_line <= c.seen.size() * 64) {
    return;
  }
  c.seen_bits = c.seen.empty() ? first_seen_bits : c.seen_bits + 1;
  c.seen.assign(std::size_t{1} << c.seen_bits, 0);
  for (const std::uint64_t line_key : c.lines) {
    const std::uint64_t key = address_key(line_key);
    if ((key & odd_address_mark) == 0) {
      const SeenPlace place = seen_place(key, c.seen_bits);
      c.seen[place.word] |= place.bits;
    }
  }
}

// Marks the filter's word `place` as holding a key that has a line; true
// when its bits were set already, so that the key may have had one before.
bool mark_seen(BinkpNodeLines& c, const SeenPlace& place) {
  std::uint64_t& word = c.seen[place.word];
  const bool was_set = (word & place.bits) == place.bits;
  word |= place.bits;
  return was_set;
}

// A size in a line's text: one byte below 255, else the byte 255 and the
// size's own bytes.
constexpr unsigned char long_size = 255;

std::size_t size_room(std::size_t size) {
  return size < long_size ? 1 : 1 + sizeof size;
}

char* put_size(char* out, std::size_t size) {
  if (size < long_size) {
    *out = static_cast<char>(size);
    return out + 1;
  }
  *out = static_cast<char>(long_size);
  std::memcpy(out + 1, &size, sizeof size);
  return out + 1 + sizeof size;
}

const char* get_size(const char* in, std::size_t& size) {
  const unsigned char first = static_cast<unsigned char>(*in);
  if (first < long_size) {
    size = first;
    return in + 1;
  }
  std::memcpy(&size, in + 1, sizeof size);
  return in + 1 + sizeof size;
}

// Adds a new line with the text of `found`; returns where its text is.
std::pair<std::size_t, std::size_t> add_line(BinkpNodeLines& c, std::uint64_t key,
                                             const BinkpHosts& found) {
  const std::string_view hosts = found.hosts;
  const std::string_view sysop = found.sysop;
  const std::size_t size =
      size_room(hosts.size()) + size_room(sysop.size()) + hosts.size() + sysop.size();
  if (c.text_blocks.empty() ||
      c.text_blocks.back().bytes.size() - c.text_blocks.back().used < size) {
    const std::size_t block_size =
        c.text_blocks.empty()
            ? first_text_block_size
            : std::min(2 * c.text_blocks.back().bytes.size(), largest_text_block_size);
    c.text_blocks.push_back({std::vector<char>(std::max(block_size, size)), 0});
  }
  BinkpTextBlock& block = c.text_blocks.back();
  const std::size_t offset = block.used;
  char* out = put_size(put_size(block.bytes.data() + offset, hosts.size()), sysop.size());
  std::memcpy(out, hosts.data(), hosts.size());
  std::memcpy(out + hosts.size(), sysop.data(), sysop.size());
  block.used += size;
  c.lines.push_back(key);
  return {c.text_blocks.size() - 1, offset};
}

// A line's text, from `offset` in its block: its hosts and its sysop;
// `end` receives where the text ends.
struct LineText {
  std::string_view hosts;
  std::string_view sysop;
};

LineText text_at(const BinkpTextBlock& block, std::size_t offset, std::size_t& end) {
  std::size_t hosts_size = 0;
  std::size_t sysop_size = 0;
  const char* const hosts = get_size(get_size(block.bytes.data() + offset, hosts_size), sysop_size);
  end = static_cast<std::size_t>(hosts + hosts_size + sysop_size - block.bytes.data());
  return {{hosts, hosts_size}, {hosts + hosts_size, sysop_size}};
}

// The hosts later lines gave the first line of their address, each once.
struct AddedHosts {
  std::string hosts;                    // joined by ';', in the order given
  std::unordered_set<std::string> all;  // the same, to find one at once
};

void add_hosts(AddedHosts& added, std::string_view hosts) {
  for_each_host(hosts, [&added](std::string_view host) {
    if (added.all.emplace(host).second) {
      if (!added.hosts.empty()) {
        added.hosts += ';';
      }
      added.hosts += host;
    }
  });
}

// What settling the suspects gives: the lines merged into an earlier one
// of their address, and the hosts each first line takes from them, both
// by line number, ascending.
struct Settled {
  std::vector<std::size_t> merged;
  std::vector<std::pair<std::size_t, AddedHosts>> added;
};

// The suspects' keys, each with the first line that has it: an
// open-addressing table at most half full (no key is 0: a packed address
// has digits, an odd one its mark).
struct SuspectKeys {
  std::vector<std::uint64_t> keys;
  std::vector<std::size_t> first_line;

  static constexpr std::size_t none = ~std::size_t{0};

  std::size_t find(std::uint64_t key) const {
    const std::size_t mask = keys.size() - 1;
    std::size_t i = static_cast<std::size_t>(key * 0x9E3779B97F4A7C15ull >> 32) & mask;
    while (keys[i] != 0 && keys[i] != key) {
      i = (i + 1) & mask;
    }
    return i;
  }
};

// Walks the lines in order: the first line of each suspect's address
// stays, every later one is merged into it. A later line of an address is
// always a suspect, as the first line set its bits.
Settled settle_suspects(const BinkpNodeLines& c) {
  Settled settled;
  if (c.suspects.empty()) {
    return settled;
  }
  SuspectKeys suspect_keys;
  std::size_t size = 1;
  while (size < 2 * c.suspects.size()) {
    size *= 2;
  }
  suspect_keys.keys.assign(size, 0);
  suspect_keys.first_line.assign(size, SuspectKeys::none);
  for (const BinkpSuspect& suspect : c.suspects) {
    suspect_keys.keys[suspect_keys.find(suspect.key)] = suspect.key;
  }
  std::unordered_map<std::size_t, AddedHosts> added;
  std::size_t next_suspect = 0;
  std::size_t line = 0;
  for (const std::uint64_t line_key : c.lines) {
    const std::uint64_t key = address_key(line_key);
    const std::size_t slot = suspect_keys.find(key);
    if (suspect_keys.keys[slot] == key) {
      std::size_t& first = suspect_keys.first_line[slot];
      if (first == SuspectKeys::none) {
        first = line;
      } else {
        while (c.suspects[next_suspect].line < line) {
          ++next_suspect;
        }
        const BinkpSuspect& suspect = c.suspects[next_suspect];
        std::size_t end = 0;
        add_hosts(added[first], text_at(c.text_blocks[suspect.block], suspect.offset, end).hosts);
        settled.merged.push_back(line);
      }
    }
    ++line;
  }
  for (auto& [first, hosts] : added) {
    settled.added.emplace_back(first, std::move(hosts));
  }
  std::sort(settled.added.begin(), settled.added.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return settled;
}

// The hosts of a line: its own, then those later lines added that it
// lacks, into `joined`.
std::string_view joined_hosts(std::string_view own_hosts, const AddedHosts& added,
                              std::string& joined) {
  joined.assign(own_hosts);
  for_each_host(added.hosts, [own_hosts, &joined](std::string_view host) {
    if (!holds_host(own_hosts, host)) {
      joined += ';';
      joined += host;
    }
  });
  return joined;
}

}  // namespace

void collect_binkp_hosts(std::string_view address, std::string_view line, BinkpNodeLines& c) {
  BinkpHosts& found = c.found;
  // The filter's word for the address is far from the last one, and
  // rarely in the cache; it is asked for before the line is read, so that
  // it is there when the line gives hosts.
  std::uint64_t key = 0;
  SeenPlace place{};
  const bool packed = pack_address(address, key);
  if (packed) {
    make_room_in_seen(c);
    place = seen_place(key, c.seen_bits);
    platform::prefetch_for_writing(&c.seen[place.word]);
  }
  if (!resolve_binkp_hosts(line, c.rules, found)) {
    return;
  }
  bool suspect = true;
  if (packed) {
    suspect = mark_seen(c, place);
  } else {
    const auto known = c.key_of_odd_address.find(address);
    if (known != c.key_of_odd_address.end()) {
      key = known->second;
    } else {
      key = odd_address_mark | c.odd_addresses.size();
      c.key_of_odd_address.emplace(c.odd_addresses.emplace_back(address), key);
    }
  }
  const std::size_t number = c.lines.size();
  const auto [block, offset] = add_line(c, found.ipv6_only ? key | ipv6_only_bit : key, found);
  if (suspect) {
    c.suspects.push_back({key, number, block, offset});
  }
}

void write_binkp_node_lines(const BinkpNodeLines& c, OutputLines& output) {
  Settled settled = settle_suspects(c);
  auto next_merged = settled.merged.begin();
  auto next_added = settled.added.begin();
  AddressText address_text;
  std::string joined;
  std::size_t block = 0;
  std::size_t offset = 0;
  std::size_t line = 0;
  for (const std::uint64_t line_key : c.lines) {
    const std::uint64_t key = address_key(line_key);
    // The next text: where the last one ended, or at the start of the next
    // block when that one holds no more.
    while (offset == c.text_blocks[block].used) {
      ++block;
      offset = 0;
    }
    const LineText text = text_at(c.text_blocks[block], offset, offset);
    if (next_merged != settled.merged.end() && *next_merged == line) {
      ++next_merged;
    } else {
      std::string_view hosts = text.hosts;
      if (next_added != settled.added.end() && next_added->first == line) {
        hosts = joined_hosts(hosts, next_added->second, joined);
        ++next_added;
      }
      const std::string_view address =
          (key & odd_address_mark) != 0
              ? std::string_view(c.odd_addresses[static_cast<std::size_t>(key & ~odd_address_mark)])
              : unpacked_address(key, address_text);
      const CallOver call_over =
          (line_key & ipv6_only_bit) != 0 ? CallOver::ipv6_only : CallOver::any_ip;
      add_finding(output, address, hosts, text.sysop, call_over);
    }
    ++line;
  }
}
