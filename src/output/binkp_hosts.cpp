#include "output/binkp_hosts.h"

#include <algorithm>
#include <array>

#include "output/ipv6_address.h"
#include "platform/byte_blocks.h"
#include "platform/byte_chunks.h"
#include "text/primitives.h"

namespace {

// binkp's own port, which binkd calls when a host has none.
constexpr unsigned long binkp_port = 24554;

// Fields by their number.
constexpr std::size_t keyword_field = 0;
constexpr std::size_t system_name_field = 2;
constexpr std::size_t sysop_field = 4;
constexpr std::size_t first_flag_field = 7;

// The places of the commas of `line`, in order, into `commas`, which is
// made long enough for any line first: sixteen bytes at a time while
// sixteen are left, each chunk's commas marked at once, then byte by byte,
// so that nothing past the line is read. Returns how many there are.
std::size_t find_commas(std::string_view line, std::vector<std::size_t>& commas) {
  namespace chunks = platform::chunks;
  if (commas.size() < line.size()) {
    commas.resize(line.size());
  }
  std::size_t count = 0;
  std::size_t i = 0;
  for (; line.size() - i >= platform::chunk_size; i += platform::chunk_size) {
    for (std::uint32_t marks =
             chunks::marked_places(chunks::equal_to(chunks::load_chunk(line.data() + i), ','));
         marks != 0; marks &= marks - 1) {
      commas[count++] = i + platform::lowest_set_bit(marks);
    }
  }
  for (; i < line.size(); ++i) {
    if (line[i] == ',') {
      commas[count++] = i;
    }
  }
  return count;
}

// Field `number` of a line whose `count` commas stand at `commas`: from
// the comma before it (or the line's start) to the comma after it (or the
// line's end). A line has count + 1 fields.
std::string_view field_at(std::string_view line, const std::vector<std::size_t>& commas,
                          std::size_t count, std::size_t number) {
  const std::size_t begin = number == 0 ? 0 : commas[number - 1] + 1;
  const std::size_t end = number < count ? commas[number] : line.size();
  return {line.data() + begin, end - begin};
}

// A field without the ASCII white space at its ends. Each such byte is at
// most a blank, so a field whose ends are above it, as nearly every one
// is, comes back at once.
bool is_white_space(char c) {
  return static_cast<unsigned char>(c) <= ' ' && is_word_separator(c);
}

std::string_view trimmed(std::string_view field) {
  while (!field.empty() && is_white_space(field.front())) {
    field.remove_prefix(1);
  }
  while (!field.empty() && is_white_space(field.back())) {
    field.remove_suffix(1);
  }
  return field;
}

// Do the first bytes of `text`, lowercased, read `lowercase_word`?
bool starts_lowercased(std::string_view text, std::string_view lowercase_word) {
  if (text.size() < lowercase_word.size()) {
    return false;
  }
  for (std::size_t i = 0; i < lowercase_word.size(); ++i) {
    if (lower_ascii(text[i]) != lowercase_word[i]) {
      return false;
    }
  }
  return true;
}

bool equals_lowercased(std::string_view text, std::string_view lowercase_word) {
  return text.size() == lowercase_word.size() && starts_lowercased(text, lowercase_word);
}

// The flags the rules look at; a flag's name is the part of its field
// before the first colon, in any letter case. IFC, IFT, ITN and IVM are
// the other Internet protocols, whose address may serve as the node's.
enum class FlagName { ibn, ina, ino4, other_protocol, other };

// The name of a flag field, and its value: the part after the first
// colon, empty without one. The names the rules know have three or four
// bytes and begin with I, so the name is one of them only when the field
// does and ends, or has its colon, right after them.
FlagName flag_name(std::string_view field, std::string_view& value) {
  if (field.size() < 3 || lower_ascii(field[0]) != 'i') {
    return FlagName::other;
  }
  const std::size_t name_size = field.size() == 3 || field[3] == ':'   ? 3
                                : field.size() == 4 || field[4] == ':' ? 4
                                                                       : 0;
  const std::string_view name = field.substr(0, name_size);
  value = field.size() > name_size ? field.substr(name_size + 1) : std::string_view();
  if (equals_lowercased(name, "ibn")) {
    return FlagName::ibn;
  }
  if (equals_lowercased(name, "ina")) {
    return FlagName::ina;
  }
  if (equals_lowercased(name, "ino4")) {
    return FlagName::ino4;
  }
  for (const std::string_view protocol : {"ifc", "ift", "itn", "ivm"}) {
    if (equals_lowercased(name, protocol)) {
      return FlagName::other_protocol;
    }
  }
  return FlagName::other;
}

// What a byte is in an address: each kind a bit of its own, so that the
// kinds met in an address gather into one value.
enum AddressByte : unsigned char {
  letter_or_digit = 1,
  hyphen = 2,
  dot = 4,
  not_in_address = 8,
};

constexpr std::array<unsigned char, 256> make_address_bytes() {
  std::array<unsigned char, 256> kinds{};
  for (unsigned char& kind : kinds) {
    kind = not_in_address;
  }
  for (unsigned c = 0; c < 26; ++c) {
    kinds['a' + c] = letter_or_digit;
    kinds['A' + c] = letter_or_digit;
  }
  for (unsigned c = '0'; c <= '9'; ++c) {
    kinds[c] = letter_or_digit;
  }
  kinds['-'] = hyphen;
  kinds['.'] = dot;
  return kinds;
}

constexpr std::array<unsigned char, 256> address_bytes = make_address_bytes();

unsigned char kind_of(char c) {
  return address_bytes[static_cast<unsigned char>(c)];
}

// A host name or an IPv4 address: 1 to 253 letters, digits, '-' and '.',
// at least one '.', neither beginning nor ending with '.' or '-', once one
// closing dot is taken off (an absolute domain name, "bbs.example.", is
// the same host). `address` is set, without that dot, only when the text
// is one.
bool read_host_name(std::string_view text, std::string_view& address) {
  if (!text.empty() && text.back() == '.') {
    text.remove_suffix(1);
  }
  if (text.empty() || text.size() > 253 || kind_of(text.front()) != letter_or_digit ||
      kind_of(text.back()) != letter_or_digit) {
    return false;
  }
  unsigned char kinds_met = 0;
  for (const char c : text) {
    kinds_met |= kind_of(c);
  }
  if ((kinds_met & not_in_address) != 0 || (kinds_met & dot) == 0) {
    return false;
  }
  address = text;
  return true;
}

// A valid port is 1 to 5 digits with a value from 1 to 65535. `port` is
// set only when the text is one.
bool read_port(std::string_view text, unsigned long& port) {
  if (text.empty() || text.size() > 5) {
    return false;
  }
  unsigned long value = 0;
  for (const char c : text) {
    if (!is_digit(c)) {
      return false;
    }
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  if (value < 1 || value > 65535) {
    return false;
  }
  port = value;
  return true;
}

// An address alone, or an address and a port after one colon, both
// valid; false for any other value. The address is a host name, or an
// IPv6 address in brackets ("[2001:db8::1]:24555"); a value that begins
// with '[' and holds no such address is none.
bool read_address_and_port(std::string_view value, std::string_view& address, unsigned long& port) {
  if (!value.empty() && value.front() == '[') {
    const std::string_view bracketed = bracketed_ipv6_address(value);
    const std::string_view rest = value.substr(bracketed.size());
    if (bracketed.empty() ||
        !(rest.empty() || (rest.front() == ':' && read_port(rest.substr(1), port)))) {
      return false;
    }
    address = bracketed;
    return true;
  }
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) {
    return read_host_name(value, address);
  }
  return value.find(':', colon + 1) == std::string_view::npos &&
         read_host_name(value.substr(0, colon), address) &&
         read_port(value.substr(colon + 1), port);
}

// What one IBN value names: nothing (the default address on the binkp
// port), a port alone (digits only: the default address with it), an
// address alone (on the binkp port), or an address and a port after one
// colon. False for any other value; `address` stays empty where the
// default address is meant.
bool read_ibn_value(std::string_view value, std::string_view& address, unsigned long& port) {
  address = {};
  port = binkp_port;
  if (value.empty()) {
    return true;
  }
  if (all_digits(value)) {
    return read_port(value, port);
  }
  return read_address_and_port(value, address, port);
}

// A default address of a node from the value of an INA, or of another
// protocol's flag: its address, which may be followed by a port, as
// INA:host:port often is; a port alone is none. The port is not used: the
// flag names an address, and the port of a binkp host is the IBN's own.
bool read_address_value(std::string_view value, std::string_view& default_address) {
  std::string_view address;
  unsigned long port = binkp_port;
  if (!read_address_and_port(value, address, port)) {
    return false;
  }
  default_address = address;
  return true;
}

// Appends a host as binkd reads it: the address lowercased, then ":PORT"
// in decimal unless the port is binkp's own.
void append_host(std::string& hosts, std::string_view address, unsigned long port) {
  const std::size_t start = hosts.size();
  hosts.resize(start + address.size());
  std::transform(address.begin(), address.end(), hosts.begin() + static_cast<std::ptrdiff_t>(start),
                 lower_ascii);
  if (port != binkp_port) {
    char digits[5];
    std::size_t count = 0;
    for (; port != 0; port /= 10) {
      digits[count++] = static_cast<char>('0' + port % 10);
    }
    hosts += ':';
    while (count != 0) {
      hosts += digits[--count];
    }
  }
}

// Adds a host to the joined hosts, unless it is there already.
void add_host(std::string_view address, unsigned long port, std::string& hosts) {
  const std::size_t before = hosts.size();
  if (before != 0) {
    hosts += ';';
  }
  append_host(hosts, address, port);
  if (before != 0 && holds_host(std::string_view(hosts).substr(0, before),
                                std::string_view(hosts).substr(before + 1))) {
    hosts.resize(before);
  }
}

// Adds the hosts of one IBN value to the joined hosts: its own address, or
// else each default address, with its port. `default_addresses` is empty
// when the node has none; a value that needs one then gives binkd's DNS
// lookup `*`, where the rules ask for it.
void add_ibn_hosts(std::string_view value, const std::vector<std::string_view>& default_addresses,
                   const BinkpRules& rules, std::string& hosts) {
  std::string_view address;
  unsigned long port = binkp_port;
  if (!read_ibn_value(value, address, port)) {
    return;
  }
  if (!address.empty()) {
    add_host(address, port, hosts);
  } else if (!default_addresses.empty()) {
    for (const std::string_view default_address : default_addresses) {
      add_host(default_address, port, hosts);
    }
  } else if (rules.star_for_missing_address) {
    add_host("*", port, hosts);
  }
}

}  // namespace

bool holds_host(std::string_view joined, std::string_view host) {
  bool held = false;
  for_each_host(joined, [host, &held](std::string_view item) { held = held || item == host; });
  return held;
}

bool resolve_binkp_hosts(std::string_view line, const BinkpRules& rules, BinkpHosts& resolved) {
  resolved.hosts.clear();
  resolved.sysop = {};
  resolved.ipv6_only = false;

  // The fields: the line without one closing line feed, split at every
  // comma (empty fields kept), each trimmed.
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
  }
  const std::vector<std::size_t>& commas = resolved.commas;
  const std::size_t comma_count = find_commas(line, resolved.commas);
  const std::size_t field_count = comma_count + 1;
  const auto field = [line, &commas, comma_count](std::size_t number) {
    return trimmed(field_at(line, commas, comma_count, number));
  };

  const std::string_view keyword = field(keyword_field);
  if (equals_lowercased(keyword, "down") || equals_lowercased(keyword, "hold")) {
    return false;
  }

  // The default addresses: the address of every INA flag whose value is a
  // valid address, alone or with a valid port, in flag order; without
  // one, the address of the first other protocol's flag that has one,
  // else the system name if it is a valid host name, else none. The IBN
  // values wait for them. INO4 among the flags (no value): the node takes
  // no IPv4 calls.
  std::vector<std::string_view>& ibn_values = resolved.ibn_values;
  std::vector<std::string_view>& default_addresses = resolved.default_addresses;
  ibn_values.clear();
  default_addresses.clear();
  std::string_view other_protocol_address;
  bool ino4 = false;
  for (std::size_t number = first_flag_field; number < field_count; ++number) {
    // A flag that begins with neither I nor white space is none of them.
    const char first = line[commas[number - 1] + 1];
    if (lower_ascii(first) != 'i' && !is_white_space(first)) {
      continue;
    }
    std::string_view value;
    const FlagName name = flag_name(field(number), value);
    if (name == FlagName::ibn) {
      ibn_values.push_back(value);
    } else if (name == FlagName::ina) {
      std::string_view address;
      if (read_address_value(value, address)) {
        default_addresses.push_back(address);
      }
    } else if (name == FlagName::other_protocol && other_protocol_address.empty()) {
      read_address_value(value, other_protocol_address);
    } else if (name == FlagName::ino4 && value.empty()) {
      ino4 = true;
    }
  }
  // A node without IBN speaks no binkp; the system name is read only
  // where it would serve.
  if (ibn_values.empty()) {
    return false;
  }
  if (default_addresses.empty()) {
    std::string_view fallback_address = other_protocol_address;
    if (fallback_address.empty() && system_name_field < field_count) {
      read_host_name(field(system_name_field), fallback_address);
    }
    if (!fallback_address.empty()) {
      default_addresses.push_back(fallback_address);
    }
  }

  // Each IBN flag gives its own host, or one per default address; a host
  // already given is not given again.
  for (const std::string_view value : ibn_values) {
    add_ibn_hosts(value, default_addresses, rules, resolved.hosts);
  }
  if (resolved.hosts.empty()) {
    return false;
  }
  if (sysop_field < field_count) {
    resolved.sysop = field(sysop_field);
  }
  resolved.ipv6_only = ino4;
  return true;
}
