#include "nodelist/scanner.h"

#include <cstdint>
#include <cstring>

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

// Is there a comma at one of the places `from` to `to` (exclusive) that
// is followed by one of the flags?
bool flag_in_block(std::string_view text, std::size_t from, std::size_t to, const FlagList& flags) {
  for (std::size_t comma = from; comma < to; ++comma) {
    if (text[comma] != ',') {
      continue;
    }
    for (const std::string& flag : flags) {
      if (flag_follows(text, comma, flag)) {
        return true;
      }
    }
  }
  return false;
}

// The byte `b` in all eight places of a word.
constexpr std::uint64_t every_byte(unsigned char b) {
  return 0x0101010101010101ULL * b;
}

// Eight bytes of `text` from `at` on as one word.
std::uint64_t word_at(std::string_view text, std::size_t at) {
  std::uint64_t word;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

// The high bit set in each byte of `x` that is zero, and in no other: the
// low seven bits of a byte added to 0x7F carry into its high bit unless
// they are all zero, and never into the next byte.
std::uint64_t zero_bytes(std::uint64_t x) {
  const std::uint64_t low7 = every_byte(0x7F);
  return ~(((x & low7) + low7) | x | low7);
}

}  // namespace

void track_address(const std::string& line, NodeAddress& address, ScanScratch&) {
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

  // The keyword is tested as lowercase without lowercasing a copy of it;
  // a node number taken from it is stored lowercased.
  const std::string_view keyword(line.data() + keyword_start, keyword_end - keyword_start);
  const auto names = [keyword](std::string_view word) { return occurs_lowercased(keyword, word); };
  if (names("zone")) {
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
    address.node.assign(keyword);
    for (char& c : address.node) {
      c = lower_ascii(c);
    }
  }
}

bool carries_flag(const std::string& line, const FlagList& flags, ScanScratch& scratch) {
  // A flag is found as a comma followed by the flag, the line's letters
  // read as lowercase (the flags are lowercase): the same as searching the
  // lowercased line for each pattern, without lowercasing a copy of it.
  const std::string_view text(line);
  // The bytes a flag can begin with, each once. An uppercase one cannot
  // match, as the lowercased line holds no uppercase letter.
  std::string& first_bytes = scratch.pattern;
  first_bytes.clear();
  for (const std::string& flag : flags) {
    if (flag.empty()) {
      return text.find(',') != std::string_view::npos;
    }
    if (lower_ascii(flag[0]) == flag[0] && first_bytes.find(flag[0]) == std::string::npos) {
      first_bytes += flag[0];
    }
  }
  // Eight places at a time: a place is a candidate when it holds a comma
  // and the byte after it is the first byte of a flag, a letter in either
  // case. Only the rare block with a candidate is looked at place by place.
  std::size_t at = 0;
  for (; at + 9 <= text.size(); at += 8) {
    const std::uint64_t commas = zero_bytes(word_at(text, at) ^ every_byte(','));
    const std::uint64_t next = word_at(text, at + 1);
    std::uint64_t starts = 0;
    for (const char first : first_bytes) {
      // A letter matches with or without the bit that tells the cases apart.
      const std::uint64_t fold = first >= 'a' && first <= 'z' ? every_byte(0x20) : 0;
      starts |= zero_bytes((next | fold) ^ every_byte(static_cast<unsigned char>(first)));
    }
    if ((commas & starts) != 0 && flag_in_block(text, at, at + 8, flags)) {
      return true;
    }
  }
  return flag_in_block(text, at, text.size(), flags);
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
