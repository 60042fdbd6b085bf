#include "nodelist/scanner.h"

#include <algorithm>
#include <cstring>

#include "nodelist/flag_matcher.h"
#include "nodelist/nodelist_check.h"
#include "text/messages.h"
#include "text/primitives.h"

namespace {

// A comma and a line feed separate the fields that make an address; the
// line feed never becomes part of one.
// The digits and letters of a number field lie above both and pass with
// one comparison.
bool is_address_delimiter(char c) {
  return c <= ',' && (c == ',' || c == '\n');
}

// Setting the bit 0x20 makes A to Z into a to z and no other byte into a
// letter.
bool is_letter(char c) {
  return static_cast<unsigned char>((c | 0x20) - 'a') <= 'z' - 'a';
}

// The field that begins at `from` or after it, as a split at commas and
// line feeds gives it.
std::string_view address_field_from(std::string_view line, std::size_t from) {
  return field_from(line, from, [](char c) { return is_address_delimiter(c); });
}

// Writes `part` into the address text from its place `from` on, where it
// then ends.
void put_part(NodeAddress& address, std::size_t from, std::string_view part) {
  if (address.text.size() < from + part.size()) {
    address.text.resize(from + part.size());
  }
  if (!part.empty()) {
    std::memcpy(address.text.data() + from, part.data(), part.size());
  }
  address.size = from + part.size();
}

// A Zone line, and the default zone: the zone and the net become `number`,
// the node "0".
void set_zone(NodeAddress& address, std::string_view number) {
  put_part(address, 0, number);
  put_part(address, address.size, ":");
  address.net_start = address.size;
  put_part(address, address.size, number);
  put_part(address, address.size, "/");
  address.node_start = address.size;
  put_part(address, address.size, "0");
}

// A Region or Host line: the net becomes `number`, the node "0".
void set_net(NodeAddress& address, std::string_view number) {
  put_part(address, address.net_start, number);
  put_part(address, address.size, "/");
  address.node_start = address.size;
  put_part(address, address.size, "0");
}

void set_node(NodeAddress& address, std::string_view number) {
  put_part(address, address.node_start, number);
}

}  // namespace

void track_address(std::string_view line, NodeAddress& address) {
  // Only the first two fields matter, as a split at commas and line feeds
  // gives them. They are found in the line itself, without splitting a copy
  // of all of it. A line without a field leaves the address as it was.
  const std::string_view keyword = address_field_from(line, 0);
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
  const std::string_view number = address_field_from(line, end_within(line, keyword));
  // The keyword is tested as lowercase without lowercasing a copy of it;
  // a node number taken from it is stored lowercased.
  const auto names = [keyword](std::string_view word) {
    return contains_lowercased(keyword, word);
  };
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
    lower_in_place(address.text.data() + address.node_start, address.text.data() + address.size);
  }
}

bool scan_lines(TextReader& reader, const std::string& default_zone, const FlagList& flags,
                const EntrySink& sink, ScanCounts& counts) {
  if (sink.opened) {
    sink.opened();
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
      sink.keep(FlaggedEntry{address_text(address), line});
      ++counts.flagged_entries;
    }
    ++counts.total_entries;
  }
  return !ended_in_read_error(reader);
}

ScanResult scan_nodelist(const std::string& path, const std::string& default_zone,
                         const FlagList& flags, ValueCheck value_check, const EntrySink& sink,
                         ScanCounts& counts, const Console& console) {
  console.out(message::scanning_nodelist(path));
  TextReader reader;
  if (!open_text_file(path, reader)) {
    console.err(message::cannot_be_opened(path));
    console.err(message::reason(reader.failure));
    return ScanResult::cannot_open;
  }
  // The check takes the file's bytes as the reader reads them, so the
  // file is read once. Reading ends at the end of the file or at an
  // end-of-file mark, and the check counts nothing after the first mark,
  // so it has had every byte it counts once the scan is done.
  NodelistCheck check;
  const auto take_bytes = [&check](std::string_view bytes) { check_nodelist_bytes(check, bytes); };
  if (value_check == ValueCheck::on) {
    reader.raw_bytes = take_bytes;
  }
  const bool complete = scan_lines(reader, default_zone, flags, sink, counts);
  close_text_file(reader);
  if (!complete) {
    console.err(message::nodelist_read_error);
    console.err(message::reason(reader.failure));
    return ScanResult::read_error;
  }
  if (value_check == ValueCheck::off) {
    return ScanResult::complete;
  }
  // Every distributed nodelist carries its check value: a list without is
  // an empty, cut or foreign file, refused like one whose value is wrong.
  const NodelistCheckOutcome outcome = nodelist_check_outcome(check);
  if (!outcome.has_header) {
    console.err(message::check_value_missing(path));
    console.err(message::reason(missing_value_reason(outcome.missing)));
    return ScanResult::check_value_missing;
  }
  if (!check_value_holds(outcome)) {
    console.err(message::check_value_wrong(path, outcome.expected, outcome.computed));
    return ScanResult::check_value_wrong;
  }
  return ScanResult::complete;
}
