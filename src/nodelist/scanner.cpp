#include "nodelist/scanner.h"

#include <algorithm>

#include "nodelist/flag_matcher.h"
#include "text/messages.h"
#include "text/primitives.h"

namespace {

// A comma and a line feed separate the fields that make an address; the
// line feed never becomes part of one.
bool is_address_delimiter(char c) {
  return c == ',' || c == '\n';
}

// Does the lowercase `word` occur in `text` read as lowercase?
bool occurs_lowercased(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) {
    return false;
  }
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t j = 0;
    while (j < word.size() && lower_ascii(text[i + j]) == word[j]) {
      ++j;
    }
    if (j == word.size()) {
      return true;
    }
  }
  return false;
}

bool is_letter(char c) {
  return static_cast<unsigned char>((static_cast<unsigned char>(c) | 0x20) - 'a') < 26;
}

// The field that begins at `from` or after it, as a split at commas and
// line feeds gives it: leading delimiters are skipped, and it ends at the
// next delimiter. Empty at the end of the line when there is none.
std::string_view field_from(std::string_view line, std::size_t from) {
  std::size_t start = from;
  while (start < line.size() && is_address_delimiter(line[start])) {
    ++start;
  }
  std::size_t end = start;
  while (end < line.size() && !is_address_delimiter(line[end])) {
    ++end;
  }
  return std::string_view(line.data() + start, end - start);
}

// Makes the bytes of `text` from its place `from` on those of `part`. Byte
// by byte, as the parts are short.
void put_part(std::vector<char>& text, std::size_t from, std::string_view part) {
  text.resize(from + part.size());
  char* const to = text.data() + from;
  for (std::size_t k = 0; k < part.size(); ++k) {
    to[k] = part[k];
  }
}

// A Zone line, and the default zone: the zone and the net become `number`,
// the node "0".
void set_zone(NodeAddress& address, std::string_view number) {
  address.net_start = number.size() + 1;
  put_part(address.text, 0, number);
  address.text.push_back(':');
  put_part(address.text, address.net_start, number);
  address.text.push_back('/');
  address.node_start = address.text.size();
  address.text.push_back('0');
}

// A Region or Host line: the net becomes `number`, the node "0".
void set_net(NodeAddress& address, std::string_view number) {
  put_part(address.text, address.net_start, number);
  address.text.push_back('/');
  address.node_start = address.text.size();
  address.text.push_back('0');
}

void set_node(NodeAddress& address, std::string_view number) {
  put_part(address.text, address.node_start, number);
}

}  // namespace

void track_address(std::string_view line, NodeAddress& address) {
  // Only the first two fields matter, as a split at commas and line feeds
  // gives them. They are found in the line itself, without splitting a copy
  // of all of it. A line without a field leaves the address as it was.
  const std::string_view keyword = field_from(line, 0);
  if (keyword.empty()) {
    return;
  }
  // Every keyword is made of letters: a first field without a letter, such
  // as an ordinary line's node number, names none of them.
  if (std::none_of(keyword.begin(), keyword.end(), is_letter)) {
    set_node(address, keyword);
    return;
  }
  // The second field, the number, is looked for only by the keywords that
  // take it; a keyword line without one leaves the address as it was.
  const std::size_t after_keyword =
      static_cast<std::size_t>(keyword.data() - line.data()) + keyword.size();
  const std::string_view number = field_from(line, after_keyword);
  // The keyword is tested as lowercase without lowercasing a copy of it;
  // a node number taken from it is stored lowercased.
  const auto names = [keyword](std::string_view word) { return occurs_lowercased(keyword, word); };
  if (names("zone")) {
    if (!number.empty()) {
      set_zone(address, number);
    }
  } else if (names("region") || names("host")) {
    if (!number.empty()) {
      set_net(address, number);
    }
  } else if (names("hub") || names("pvt")) {
    if (!number.empty()) {
      set_node(address, number);
    }
  } else if (names("down") || names("hold")) {
    set_node(address, unreachable_node);
  } else {
    set_node(address, keyword);
    lower_in_place(address.text.data() + address.node_start,
                   address.text.data() + address.text.size());
  }
}

bool scan_lines(TextReader& reader, const std::string& default_zone, const FlagList& flags,
                const EntrySink& sink, ScanCounts& counts) {
  if (sink.opened) {
    sink.opened(text_file_size(reader));
  }
  NodeAddress address;
  if (!default_zone.empty()) {
    set_zone(address, default_zone);
  }
  const FlagMatcher matcher = make_flag_matcher(flags);
  std::string_view line;
  std::string line_storage;
  while (read_text_line(reader, line, line_storage)) {
    const LineKind kind = classify_line(matcher, line);
    if (kind == LineKind::comment) {
      continue;
    }
    track_address(line, address);
    if (kind == LineKind::flagged) {
      sink.keep(FlaggedEntry{{address.text.data(), address.text.size()}, line});
      ++counts.flagged_entries;
    }
    ++counts.total_entries;
  }
  return !ended_in_read_error(reader);
}

ScanResult scan_nodelist(const std::string& path, const std::string& default_zone,
                         const FlagList& flags, const EntrySink& sink, ScanCounts& counts,
                         const Console& console) {
  console.out(message::scanning_nodelist(path));
  TextReader reader;
  if (!open_text_file(path, reader)) {
    console.err(message::cannot_be_opened(path));
    return ScanResult::cannot_open;
  }
  const bool complete = scan_lines(reader, default_zone, flags, sink, counts);
  close_text_file(reader);
  if (!complete) {
    console.err(message::nodelist_read_error);
    return ScanResult::read_error;
  }
  return ScanResult::complete;
}
