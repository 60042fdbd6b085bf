// The binkp host mode read plainly, as the reference for the program's own
// (output/binkp_hosts.h, output/binkp_node_lines.h): a line split into a
// vector of trimmed fields, each rule a loop over them, and the node lines
// merged in a map from the address text to its line. plain_node_line_texts
// hands the merged lines to the writer, so that both sides can be compared
// byte for byte. Used by the unit tests and by the binkp host fuzz target.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "captured_lines.h"
#include "output/binkp_node_lines.h"
#include "output/ipv6_address.h"
#include "output/output_lines.h"

namespace test_support {

namespace plain_binkp {

inline bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string lowered(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += lower(c);
  }
  return out;
}

inline std::string trimmed(std::string_view field) {
  std::size_t begin = 0;
  std::size_t end = field.size();
  while (begin < end && is_white_space(field[begin])) {
    ++begin;
  }
  while (end > begin && is_white_space(field[end - 1])) {
    --end;
  }
  return std::string(field.substr(begin, end - begin));
}

// The line without one closing line feed, split at every comma.
inline std::vector<std::string> fields_of(std::string_view line) {
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
  }
  std::vector<std::string> fields;
  std::string field;
  for (char c : line) {
    if (c == ',') {
      fields.push_back(trimmed(field));
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(trimmed(field));
  return fields;
}

inline bool is_digits(const std::string& text) {
  if (text.empty()) {
    return false;
  }
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// The address without one closing dot, which names the same host.
inline std::string without_closing_dot(const std::string& text) {
  return !text.empty() && text.back() == '.' ? text.substr(0, text.size() - 1) : text;
}

inline bool is_host_name(const std::string& written) {
  const std::string text = without_closing_dot(written);
  if (text.empty() || text.size() > 253 || text.find('.') == std::string::npos) {
    return false;
  }
  for (char c : text) {
    const char l = lower(c);
    if (!((l >= 'a' && l <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.')) {
      return false;
    }
  }
  const auto edge = [](char c) { return c == '.' || c == '-'; };
  return !edge(text.front()) && !edge(text.back());
}

// A host name, or an IPv6 address in brackets (the address check itself
// has tests of its own, against the system's inet_pton).
inline bool is_address(const std::string& text) {
  if (!text.empty() && text.front() == '[') {
    return text.size() >= 2 && text.back() == ']' && text.find(']') == text.size() - 1 &&
           is_ipv6_address(text.substr(1, text.size() - 2));
  }
  return is_host_name(text);
}

// The port's value, or 0 when the text is no valid port.
inline unsigned long port_of(const std::string& text) {
  if (!is_digits(text) || text.size() > 5) {
    return 0;
  }
  const unsigned long port = std::stoul(text);
  return port <= 65535 ? port : 0;
}

inline std::string host(const std::string& address, unsigned long port) {
  std::string text = lowered(address.front() == '[' ? address : without_closing_dot(address));
  if (port != 24554) {
    text += ":" + std::to_string(port);
  }
  return text;
}

}  // namespace plain_binkp

// A flag's value split at every colon; a value that begins with '[' is
// split at the first colon after its first ']' only (the colons of an
// IPv6 address are its own).
inline std::vector<std::string> parts_of(const std::string& value) {
  std::size_t from = 0;
  if (!value.empty() && value.front() == '[') {
    from = value.find(']');
    if (from == std::string::npos) {
      return {value};
    }
    ++from;
  }
  std::vector<std::string> parts(1, value.substr(0, from));
  for (char c : value.substr(from)) {
    if (c == ':') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// The address of a value "address" or "address:port", both valid; empty
// for any other value.
inline std::string address_of(const std::string& value) {
  using namespace plain_binkp;
  const std::vector<std::string> parts = parts_of(value);
  const bool valid =
      is_address(parts[0]) && (parts.size() == 1 || (parts.size() == 2 && port_of(parts[1]) != 0));
  return valid ? parts[0] : std::string();
}

// What one line gives by the plain reading.
struct PlainHosts {
  std::vector<std::string> hosts;
  std::string sysop;
  bool ipv6_only = false;
};

// `star`: a bare or port-only IBN of a node without a default address
// gives binkd's DNS lookup `*` (binkdstar on).
inline PlainHosts plain_binkp_hosts(std::string_view line, bool star = false) {
  using namespace plain_binkp;
  PlainHosts found;
  const std::vector<std::string> fields = fields_of(line);
  const std::string keyword = lowered(fields[0]);
  if (keyword == "down" || keyword == "hold") {
    return found;
  }
  struct Flag {
    std::string name;
    std::string value;
  };
  std::vector<Flag> flags;
  for (std::size_t k = 7; k < fields.size(); ++k) {
    const std::size_t colon = fields[k].find(':');
    flags.push_back({lowered(fields[k].substr(0, colon)),
                     colon == std::string::npos ? "" : fields[k].substr(colon + 1)});
  }
  // Every INA address; else the first address of another protocol's
  // flag; else the system name when it is a host name.
  std::vector<std::string> default_addresses;
  for (const Flag& flag : flags) {
    if (flag.name == "ina" && !address_of(flag.value).empty()) {
      default_addresses.push_back(address_of(flag.value));
    }
  }
  for (const Flag& flag : flags) {
    const bool other_protocol =
        flag.name == "ifc" || flag.name == "ift" || flag.name == "itn" || flag.name == "ivm";
    if (default_addresses.empty() && other_protocol && !address_of(flag.value).empty()) {
      default_addresses.push_back(address_of(flag.value));
    }
  }
  if (default_addresses.empty() && fields.size() > 2 && is_host_name(fields[2])) {
    default_addresses.push_back(fields[2]);
  }
  bool ino4 = false;
  for (const Flag& flag : flags) {
    ino4 = ino4 || (flag.name == "ino4" && flag.value.empty());
  }
  for (const Flag& flag : flags) {
    if (flag.name != "ibn") {
      continue;
    }
    const std::vector<std::string> parts = parts_of(flag.value);
    std::vector<std::string> addresses;
    unsigned long port = 24554;
    if (flag.value.empty()) {
      addresses = default_addresses;
    } else if (parts.size() == 1 && is_digits(parts[0])) {
      addresses = default_addresses;
      port = port_of(parts[0]);
    } else if (parts.size() == 1) {
      addresses = {parts[0]};
    } else if (parts.size() == 2) {
      addresses = {parts[0]};
      port = port_of(parts[1]);
    } else {
      continue;
    }
    const bool needs_default = flag.value.empty() || (parts.size() == 1 && is_digits(parts[0]));
    if (port == 0) {
      continue;
    }
    const bool star_instead = needs_default && addresses.empty() && star;
    if (star_instead) {
      addresses = {"*"};
    }
    for (const std::string& address : addresses) {
      if (!star_instead && !is_address(address)) {
        continue;
      }
      const std::string text = host(address, port);
      bool known = false;
      for (const std::string& h : found.hosts) {
        known = known || h == text;
      }
      if (!known) {
        found.hosts.push_back(text);
      }
    }
  }
  if (!found.hosts.empty() && fields.size() > 4) {
    found.sysop = fields[4];
  }
  found.ipv6_only = !found.hosts.empty() && ino4;
  return found;
}

// One merged node line: its address, its hosts in order, the comment,
// and binkd's "-6".
struct PlainNodeLine {
  std::string address;
  std::vector<std::string> hosts;
  std::string sysop;
  bool ipv6_only = false;
};

using BinkpEntries = std::vector<std::pair<std::string, std::string>>;  // address, line

inline std::vector<PlainNodeLine> plain_binkp_node_lines(const BinkpEntries& entries, bool star) {
  std::vector<PlainNodeLine> lines;
  std::map<std::string, std::size_t> line_of_address;
  for (const auto& [address, line] : entries) {
    const PlainHosts found = plain_binkp_hosts(line, star);
    if (found.hosts.empty()) {
      continue;
    }
    const auto [place, is_new] = line_of_address.emplace(address, lines.size());
    if (is_new) {
      lines.push_back({address, {}, found.sysop, found.ipv6_only});
    }
    std::vector<std::string>& hosts = lines[place->second].hosts;
    for (const std::string& h : found.hosts) {
      bool known = false;
      for (const std::string& old : hosts) {
        known = known || old == h;
      }
      if (!known) {
        hosts.push_back(h);
      }
    }
  }
  return lines;
}

// The node-line and routing files' texts of the plain lines, as the
// writer makes them.
inline std::pair<std::string, std::string> plain_node_line_texts(const BinkpEntries& entries,
                                                                 bool star = false) {
  CapturedLines written("@fidonet");
  for (const PlainNodeLine& line : plain_binkp_node_lines(entries, star)) {
    std::string hosts;
    for (const std::string& h : line.hosts) {
      hosts += (hosts.empty() ? "" : ";") + h;
    }
    add_finding(written.output, line.address, hosts, line.sysop,
                line.ipv6_only ? CallOver::ipv6_only : CallOver::any_ip);
  }
  written.finish();
  return {written.nodes, written.routes};
}

// The same texts from the program's own collection.
inline std::pair<std::string, std::string> node_line_texts(const BinkpEntries& entries,
                                                           bool star = false) {
  BinkpNodeLines lines;
  lines.rules.star_for_missing_address = star;
  for (const auto& [address, line] : entries) {
    collect_binkp_hosts(address, line, lines);
  }
  CapturedLines written("@fidonet");
  write_binkp_node_lines(lines, written.output);
  written.finish();
  return {written.nodes, written.routes};
}

}  // namespace test_support
