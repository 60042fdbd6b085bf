#include "output/binkp_hosts.h"

#include <algorithm>

#include "text/primitives.h"

namespace {

// binkp's own port, which binkd calls when a host has none.
constexpr unsigned long binkp_port = 24554;

// Fields by their number.
constexpr std::size_t keyword_field = 0;
constexpr std::size_t system_name_field = 2;
constexpr std::size_t sysop_field = 4;
constexpr std::size_t first_flag_field = 7;

// A field without the ASCII white space at its ends.
std::string_view trimmed(std::string_view field) {
  while (!field.empty() && is_word_separator(field.front())) {
    field.remove_prefix(1);
  }
  while (!field.empty() && is_word_separator(field.back())) {
    field.remove_suffix(1);
  }
  return field;
}

// The fields of the line: the line without one closing line feed, split
// at every comma (empty fields kept), each field trimmed.
void split_line(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ',') {
      fields.push_back(trimmed(line.substr(start, i - start)));
      start = i + 1;
    }
  }
  fields.push_back(trimmed(line.substr(start)));
}

std::string_view field_or_empty(const std::vector<std::string_view>& fields, std::size_t number) {
  return number < fields.size() ? fields[number] : std::string_view();
}

bool equals_lowercased(std::string_view text, std::string_view lowercase_word) {
  return text.size() == lowercase_word.size() &&
         std::equal(text.begin(), text.end(), lowercase_word.begin(),
                    [](char a, char b) { return lower_ascii(a) == b; });
}

// A flag: its name, the part before its first colon, and its value, the
// part after it; a flag without a colon has no value.
struct Flag {
  std::string_view name;
  std::string_view value;
  bool has_value = false;
};

Flag flag_of(std::string_view field) {
  const std::size_t colon = field.find(':');
  if (colon == std::string_view::npos) {
    return {field, {}, false};
  }
  return {field.substr(0, colon), field.substr(colon + 1), true};
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// A host name or an IPv4 address: 1 to 253 letters, digits, '-' and '.',
// at least one '.', neither beginning nor ending with '.' or '-'. An IPv6
// literal has colons and is no valid address.
bool is_valid_address(std::string_view text) {
  if (text.empty() || text.size() > 253) {
    return false;
  }
  const auto allowed = [](char c) {
    const char lower = lower_ascii(c);
    return (lower >= 'a' && lower <= 'z') || is_digit(c) || c == '-' || c == '.';
  };
  const auto is_edge = [](char c) { return c == '.' || c == '-'; };
  return std::all_of(text.begin(), text.end(), allowed) &&
         text.find('.') != std::string_view::npos && !is_edge(text.front()) &&
         !is_edge(text.back());
}

// A valid port is 1 to 5 digits with a value from 1 to 65535.
bool read_port(std::string_view text, unsigned long& port) {
  if (text.size() > 5 || !is_digits(text)) {
    return false;
  }
  port = 0;
  for (char c : text) {
    port = port * 10 + static_cast<unsigned long>(c - '0');
  }
  return port >= 1 && port <= 65535;
}

// A host as binkd reads it: the address lowercased, then ":PORT" in
// decimal unless the port is binkp's own.
std::string host_text(std::string_view address, unsigned long port) {
  std::string host(address);
  for (char& c : host) {
    c = lower_ascii(c);
  }
  if (port != binkp_port) {
    host += ':';
    host += std::to_string(port);
  }
  return host;
}

// The host of one IBN flag, from its value split at colons; false when it
// gives none. `default_address` is empty when the node has none.
bool ibn_host(const Flag& ibn, std::string_view default_address, std::string& host) {
  std::string_view address = default_address;
  unsigned long port = binkp_port;
  const std::string_view value = ibn.value;
  const std::size_t colon = value.find(':');
  if (!ibn.has_value || value.empty()) {
    // no value: the default address on the binkp port
  } else if (colon == std::string_view::npos && is_digits(value)) {
    // a port alone: the default address with that port
    if (!read_port(value, port)) {
      return false;
    }
  } else if (colon == std::string_view::npos) {
    // an address alone, on the binkp port
    address = value;
  } else if (value.find(':', colon + 1) == std::string_view::npos) {
    // an address and a port
    address = value.substr(0, colon);
    if (!read_port(value.substr(colon + 1), port)) {
      return false;
    }
  } else {
    return false;  // three parts or more
  }
  if (!is_valid_address(address)) {
    return false;  // also when the default address was needed and there is none
  }
  host = host_text(address, port);
  return true;
}

}  // namespace

bool resolve_binkp_hosts(std::string_view line, BinkpHosts& found) {
  found.hosts.clear();
  found.sysop.clear();
  std::vector<std::string_view>& fields = found.fields;
  split_line(line, fields);

  const std::string_view keyword = fields[keyword_field];
  if (equals_lowercased(keyword, "down") || equals_lowercased(keyword, "hold")) {
    return false;
  }

  // The default address: the value of the first INA flag that is a valid
  // address, else the system name if it is one, else none.
  std::string_view default_address;
  const std::string_view system_name = field_or_empty(fields, system_name_field);
  for (std::size_t k = first_flag_field; k < fields.size(); ++k) {
    const Flag flag = flag_of(fields[k]);
    if (equals_lowercased(flag.name, "ina") && is_valid_address(flag.value)) {
      default_address = flag.value;
      break;
    }
  }
  if (default_address.empty() && is_valid_address(system_name)) {
    default_address = system_name;
  }

  // Each IBN flag gives at most one host; a host already given is not
  // given again.
  std::string host;
  for (std::size_t k = first_flag_field; k < fields.size(); ++k) {
    const Flag flag = flag_of(fields[k]);
    if (equals_lowercased(flag.name, "ibn") && ibn_host(flag, default_address, host) &&
        std::find(found.hosts.begin(), found.hosts.end(), host) == found.hosts.end()) {
      found.hosts.push_back(host);
    }
  }
  if (found.hosts.empty()) {
    return false;
  }
  found.sysop.assign(field_or_empty(fields, sysop_field));
  return true;
}

namespace {

// Does the ';'-joined list hold `host` as one of its items?
bool holds_host(std::string_view joined, std::string_view host) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(joined.find(';', start), joined.size());
    if (joined.substr(start, end - start) == host) {
      return true;
    }
    if (end == joined.size()) {
      return false;
    }
    start = end + 1;
  }
}

}  // namespace

void collect_binkp_hosts(std::string_view address, std::string_view line,
                         BinkpHostCollection& collection) {
  BinkpHosts& found = collection.scratch;
  if (!resolve_binkp_hosts(line, found)) {
    return;
  }
  // The first entry that gives an address a host places its line and
  // names its sysop; later entries only add the hosts the line lacks.
  const auto [place, is_new] =
      collection.line_of_address.try_emplace(std::string(address), collection.lines.size());
  if (is_new) {
    collection.lines.push_back({std::string(address), {}, found.sysop});
  }
  std::string& hosts = collection.lines[place->second].hosts;
  for (const std::string& host : found.hosts) {
    if (hosts.empty()) {
      hosts = host;
    } else if (!holds_host(hosts, host)) {
      hosts += ';';
      hosts += host;
    }
  }
}

void hand_over_node_lines(const BinkpHostCollection& collection, const NodeLineFunction& take) {
  for (const BinkpNodeLine& line : collection.lines) {
    take(line.address, line.hosts, line.sysop);
  }
}
