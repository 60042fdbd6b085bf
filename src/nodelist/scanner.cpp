#include "nodelist/scanner.h"

#include <array>

#include "text/primitives.h"

namespace {

// A comma and a line feed separate the fields that make an address; the
// line feed never becomes part of one.
bool is_address_delimiter(char c) {
  return c == ',' || c == '\n';
}

// Does `text` hold a comma followed by `flag` at `comma`, comparing the
// text's letters as lowercase?
bool flag_follows(std::string_view text, std::size_t comma, const std::string& flag) {
  if (text.size() - comma - 1 < flag.size()) {
    return false;
  }
  for (std::size_t j = 0; j < flag.size(); ++j) {
    if (lower_ascii(text[comma + 1 + j]) != flag[j]) {
      return false;
    }
  }
  return true;
}

}  // namespace

void track_address(const std::string& line, NodeAddress& address, ScanScratch& scratch) {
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
  while (i < n && is_address_delimiter(line[i])) {
    ++i;
  }
  const bool has_number = i < n;
  const std::size_t number_start = i;
  while (i < n && !is_address_delimiter(line[i])) {
    ++i;
  }
  const std::string_view number(line.data() + number_start, i - number_start);

  // The first keyword test lowercases the keyword, on a copy of its own;
  // the others search the lowercased copy.
  scratch.copy.assign(line, keyword_start, keyword_end - keyword_start);
  const TextSpan keyword = span_of(scratch.copy);
  const auto names = [&keyword](std::string_view word) { return contains(keyword.view(), word); };
  if (lower_contains(keyword, "zone")) {
    if (has_number) {
      address.zone.assign(number);
      address.net.assign(number);
      address.node = "0";
    }
  } else if (names("region") || names("host")) {
    if (has_number) {
      address.net.assign(number);
      address.node = "0";
    }
  } else if (names("hub") || names("pvt")) {
    if (has_number) {
      address.node.assign(number);
    }
  } else if (names("down") || names("hold")) {
    address.node = unreachable_node;
  } else {
    address.node.assign(keyword.view());
  }
}

bool carries_flag(const std::string& line, const FlagList& flags, ScanScratch&) {
  // A flag is found as a comma followed by the flag, the line's letters
  // read as lowercase (the flags are lowercase): the same as searching the
  // lowercased line for each pattern, without lowercasing a copy of it.
  const std::string_view text(line);
  // The bytes that can follow the comma of a match: the first letter of a
  // flag in either case. Testing a comma and the byte after it together
  // leaves one branch per byte that is hardly ever taken.
  std::array<bool, 256> starts_flag{};
  for (const std::string& flag : flags) {
    if (flag.empty()) {
      return text.find(',') != std::string_view::npos;
    }
    const char first = flag[0];
    if (lower_ascii(first) == first) {
      starts_flag[static_cast<unsigned char>(first)] = true;
      if (first >= 'a' && first <= 'z') {
        starts_flag[static_cast<unsigned char>(first - 'a' + 'A')] = true;
      }
    }
  }
  for (std::size_t comma = 0; comma + 1 < text.size(); ++comma) {
    if ((text[comma] == ',') & starts_flag[static_cast<unsigned char>(text[comma + 1])]) {
      for (const std::string& flag : flags) {
        if (flag_follows(text, comma, flag)) {
          return true;
        }
      }
    }
  }
  return false;
}

bool scan_lines(TextReader& reader, const std::string& default_zone, const FlagList& flags,
                std::vector<FlaggedEntry>& entries, RunCounters& counters) {
  NodeAddress address;
  if (!default_zone.empty()) {
    address.zone = default_zone;
    address.net = default_zone;
  }
  std::string line;
  ScanScratch scratch;
  while (read_text_line(reader, line)) {
    if (is_skipped_line(line)) {
      continue;
    }
    track_address(line, address, scratch);
    if (carries_flag(line, flags, scratch)) {
      FlaggedEntry entry;
      entry.reserve(address.zone.size() + address.net.size() + address.node.size() + 3 +
                    line.size());
      entry += address.zone;
      entry += ':';
      entry += address.net;
      entry += '/';
      entry += address.node;
      entry += ' ';
      entry += line;
      entries.push_back(std::move(entry));
      ++counters.flagged_entries;
    }
    ++counters.total_entries;
  }
  return !ended_in_read_error(reader);
}

ScanResult scan_nodelist(const std::string& path, const Settings& settings,
                         const FlagList& flags, std::vector<FlaggedEntry>& entries,
                         RunCounters& counters, const Console& console) {
  console.out("Bearbeite " + path + "\n");
  TextReader reader;
  if (!open_text_file(path, reader)) {
    console.err("FEHLER: Fehler beim Oeffnen von " + path + "\n");
    return ScanResult::cannot_open;
  }
  const bool complete = scan_lines(reader, settings.default_zone, flags, entries, counters);
  close_text_file(reader);
  if (!complete) {
    console.err("fehler beim Lesen\n");
    return ScanResult::read_error;
  }
  return ScanResult::complete;
}
