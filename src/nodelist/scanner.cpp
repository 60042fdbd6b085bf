#include "nodelist/scanner.h"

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

}  // namespace

void track_address(std::string_view line, NodeAddress& address) {
  // Only the first two fields matter, as a split at commas and line feeds
  // gives them: leading delimiters are skipped and a run of delimiters
  // separates two fields. They are found in the line itself, without
  // splitting a copy of all of it.
  const std::size_t n = line.size();
  std::size_t i = 0;
  while (i < n && is_address_delimiter(line[i])) {
    ++i;
  }
  if (i == n) {
    return;
  }
  const std::size_t keyword_start = i;
  while (i < n && !is_address_delimiter(line[i])) {
    ++i;
  }
  const std::size_t keyword_end = i;
  // The second field, the number, is looked for only by the keywords that
  // take it. Tells whether there is one.
  std::string_view number;
  const auto find_number = [&line, n, i, &number]() {
    std::size_t j = i;
    while (j < n && is_address_delimiter(line[j])) {
      ++j;
    }
    const std::size_t start = j;
    while (j < n && !is_address_delimiter(line[j])) {
      ++j;
    }
    number = std::string_view(line.data() + start, j - start);
    return start < n;
  };

  // The keyword is tested as lowercase without lowercasing a copy of it;
  // a node number taken from it is stored lowercased.
  const std::string_view keyword(line.data() + keyword_start, keyword_end - keyword_start);
  const auto names = [keyword](std::string_view word) { return occurs_lowercased(keyword, word); };
  if (names("zone")) {
    if (find_number()) {
      address.zone.assign(number);
      address.net.assign(number);
      address.node = "0";
    }
  } else if (names("region") || names("host")) {
    if (find_number()) {
      address.net.assign(number);
      address.node = "0";
    }
  } else if (names("hub") || names("pvt")) {
    if (find_number()) {
      address.node.assign(number);
    }
  } else if (names("down") || names("hold")) {
    address.node = unreachable_node;
  } else {
    address.node.assign(keyword);
    for (char& c : address.node) {
      c = lower_ascii(c);
    }
  }
}

bool scan_lines(TextReader& reader, const std::string& default_zone, const FlagList& flags,
                const EntrySink& sink, ScanCounts& counts) {
  if (sink.opened) {
    sink.opened(text_file_size(reader));
  }
  NodeAddress address;
  if (!default_zone.empty()) {
    address.zone = default_zone;
    address.net = default_zone;
  }
  const FlagMatcher matcher = make_flag_matcher(flags);
  std::string_view line;
  std::string line_storage;
  std::string address_text;  // reused from entry to entry
  while (read_text_line(reader, line, line_storage)) {
    if (is_skipped_line(line)) {
      continue;
    }
    track_address(line, address);
    if (carries_flag(matcher, line)) {
      address_text.clear();
      append_pieces(address_text, {address.zone, ":", address.net, "/", address.node});
      sink.keep(FlaggedEntry{address_text, line});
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
