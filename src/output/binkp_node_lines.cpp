#include "output/binkp_node_lines.h"

#include <algorithm>
#include <cstring>

namespace {

// The packed address: per part its number of digits (3 bits, so that "02"
// and "2" stay apart) and its value (17 bits), the zone highest. The keys
// of other addresses carry odd_address_mark, which no packed one has.
constexpr unsigned part_bits = 20;
constexpr unsigned value_bits = 17;
constexpr std::size_t max_part_digits = 5;
constexpr std::uint64_t odd_address_mark = std::uint64_t{1} << 63;

// Packs the part of 1 to 5 digits that begins at `p` into the low bits of
// `packed`, moving the rest up; `p` moves past it. False when there is no
// such part.
bool pack_part(const char*& p, const char* end, std::uint64_t& packed) {
  const char* const start = p;
  std::uint64_t value = 0;
  while (p != end && *p >= '0' && *p <= '9') {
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

std::uint64_t address_key(std::string_view address, BinkpNodeLines& lines) {
  const char* p = address.data();
  const char* const end = p + address.size();
  std::uint64_t packed = 0;
  if (pack_part(p, end, packed) && p != end && *p++ == ':' && pack_part(p, end, packed) &&
      p != end && *p++ == '/' && pack_part(p, end, packed) && p == end) {
    return packed;
  }
  const std::uint64_t next = odd_address_mark | lines.odd_address_keys.size();
  return lines.odd_address_keys.emplace(address, next).first->second;
}

// The text blocks: the first of 64 KiB, each next one twice the size of
// the one before up to 1 MiB, so that a small nodelist takes little room
// and a large one few blocks.
constexpr std::size_t first_text_block_size = std::size_t{1} << 16;
constexpr std::size_t largest_text_block_size = std::size_t{1} << 20;

// A line's text: the sizes of its address, hosts and sysop (one byte each
// below 255, else the byte 255 and the size's bytes), a byte of marks (its
// IPv6 switch; whether later entries added hosts, so that only such lines
// are looked up among the later hosts), then the address, the hosts and
// the sysop.
constexpr unsigned char long_size = 255;
constexpr char ipv6_only_mark = 1;
constexpr char later_hosts_mark = 2;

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

struct LineText {
  std::string_view address;
  std::string_view hosts;
  std::string_view sysop;
  std::size_t marks_offset = 0;  // of the byte of marks, in the block
  char marks = 0;
};

// The text at `offset` of `block`; `end` receives where it ends.
LineText text_at(const BinkpTextBlock& block, std::size_t offset, std::size_t& end) {
  std::size_t address_size = 0;
  std::size_t hosts_size = 0;
  std::size_t sysop_size = 0;
  const char* p = get_size(get_size(get_size(block.bytes.get() + offset, address_size), hosts_size),
                           sysop_size);
  LineText text;
  text.marks_offset = static_cast<std::size_t>(p - block.bytes.get());
  text.marks = *p++;
  text.address = {p, address_size};
  text.hosts = {p + address_size, hosts_size};
  text.sysop = {p + address_size + hosts_size, sysop_size};
  end = static_cast<std::size_t>(p + address_size + hosts_size + sysop_size - block.bytes.get());
  return text;
}

// The place of a text: its block in the high 32 bits, its offset in the
// low ones.
std::uint64_t place_of(std::size_t block, std::size_t offset) {
  return std::uint64_t{block} << 32 | offset;
}

LineText text_at_place(const BinkpNodeLines& lines, std::uint64_t place) {
  std::size_t end = 0;
  return text_at(lines.text_blocks[static_cast<std::size_t>(place >> 32)],
                 static_cast<std::size_t>(place & 0xFFFFFFFFu), end);
}

// Adds the text of a new line; returns its place.
std::uint64_t add_line(BinkpNodeLines& lines, std::string_view address,
                       const BinkpHosts& entry_hosts) {
  const std::string_view hosts = entry_hosts.hosts;
  const std::string_view sysop = entry_hosts.sysop;
  const std::size_t size = size_room(address.size()) + size_room(hosts.size()) +
                           size_room(sysop.size()) + 1 + address.size() + hosts.size() +
                           sysop.size();
  std::vector<BinkpTextBlock>& blocks = lines.text_blocks;
  if (blocks.empty() || blocks.back().size - blocks.back().used < size) {
    const std::size_t block_size =
        std::max(size, blocks.empty() ? first_text_block_size
                                      : std::min(2 * blocks.back().size, largest_text_block_size));
    blocks.push_back({std::unique_ptr<char[]>(new char[block_size]), block_size, 0});
  }
  BinkpTextBlock& block = blocks.back();
  const std::size_t offset = block.used;
  char* out = put_size(put_size(put_size(block.bytes.get() + offset, address.size()), hosts.size()),
                       sysop.size());
  *out++ = entry_hosts.ipv6_only ? ipv6_only_mark : 0;
  for (const std::string_view piece : {address, hosts, sysop}) {
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  }
  block.used += size;
  return place_of(blocks.size() - 1, offset);
}

// Adds the hosts of a later entry that the line at `place` lacks.
void add_later_hosts(BinkpNodeLines& lines, std::uint64_t place, std::string_view hosts) {
  const LineText text = text_at_place(lines, place);
  const std::string_view own = text.hosts;
  for_each_host(hosts, [&lines, place, own, &text](std::string_view host) {
    if (holds_host(own, host)) {
      return;
    }
    lines.text_blocks[static_cast<std::size_t>(place >> 32)].bytes[text.marks_offset] |=
        later_hosts_mark;
    BinkpLaterHosts& later = lines.later_hosts[place];
    if (later.all.emplace(host).second) {
      if (!later.joined.empty()) {
        later.joined += ';';
      }
      later.joined += host;
    }
  });
}

}  // namespace

void collect_binkp_hosts(std::string_view address, std::string_view line, BinkpNodeLines& lines) {
  if (!resolve_binkp_hosts(line, lines.rules, lines.entry_hosts)) {
    return;
  }
  const auto [line_place, is_new] =
      lines.line_of_address.try_emplace(address_key(address, lines), 0);
  if (is_new) {
    line_place->second = add_line(lines, address, lines.entry_hosts);
  } else {
    add_later_hosts(lines, line_place->second, lines.entry_hosts.hosts);
  }
}

void write_binkp_node_lines(const BinkpNodeLines& lines, OutputLines& output) {
  std::string joined;
  for (std::size_t block = 0; block < lines.text_blocks.size(); ++block) {
    for (std::size_t offset = 0; offset < lines.text_blocks[block].used;) {
      const std::uint64_t place = place_of(block, offset);
      const LineText text = text_at(lines.text_blocks[block], offset, offset);
      std::string_view hosts = text.hosts;
      if ((text.marks & later_hosts_mark) != 0) {
        joined.assign(hosts);
        joined += ';';
        joined += lines.later_hosts.find(place)->second.joined;
        hosts = joined;
      }
      add_finding(output, text.address, hosts, text.sysop,
                  (text.marks & ipv6_only_mark) != 0 ? CallOver::ipv6_only : CallOver::any_ip);
    }
  }
}
