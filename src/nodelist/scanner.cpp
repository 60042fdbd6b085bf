#include "nodelist/scanner.h"

#include <algorithm>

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

// The flags made ready for the flag test, once per scan: for each byte a
// flag can begin with (each once), that byte in all eight places of a word
// and the bit a letter may differ in.
struct FlagStarts {
  bool has_empty_flag = false;  // then every comma is a match
  std::vector<Word> first_bytes;
  std::vector<Word> case_bits;
};

FlagStarts prepare_flags(const FlagList& flags) {
  FlagStarts starts;
  for (const std::string& flag : flags) {
    if (flag.empty()) {
      starts.has_empty_flag = true;
      continue;
    }
    const char first = flag[0];
    const Word word = every_byte(static_cast<unsigned char>(first));
    // An uppercase first byte can never match: the line is read lowercased.
    if (lower_ascii(first) != first ||
        std::find(starts.first_bytes.begin(), starts.first_bytes.end(), word) !=
            starts.first_bytes.end()) {
      continue;
    }
    starts.first_bytes.push_back(word);
    starts.case_bits.push_back(first >= 'a' && first <= 'z' ? every_byte(0x20) : 0);
  }
  return starts;
}

// Eight places at a time: a place is a candidate when it holds a comma and
// `candidates` marks the byte after it (given the eight bytes that follow
// the eight places). Only the rare block with a candidate is looked at
// place by place. The last block overlaps the one before it, so that no
// place is left for a slower loop.
template <typename Candidates>
bool flag_in_blocks(std::string_view text, const FlagList& flags, Candidates candidates) {
  const std::size_t n = text.size();
  if (n < 9) {
    return flag_in_block(text, 0, n, flags);
  }
  for (std::size_t at = 0;; at += 8) {
    at = std::min(at, n - 9);
    const Word commas = zero_bytes(load_word(text.data() + at) ^ every_byte(','));
    if ((commas & candidates(load_word(text.data() + at + 1))) != 0 &&
        flag_in_block(text, at, at + 8, flags)) {
      return true;
    }
    if (at == n - 9) {
      return false;
    }
  }
}

// A flag is found as a comma followed by the flag, the line's letters read
// as lowercase (the flags are lowercase): the same as searching the
// lowercased line for each pattern, without lowercasing a copy of it. The
// byte after the comma must be a flag's first byte, a letter in either
// case; the usual single first byte gets a loop of its own.
bool carries_prepared_flag(std::string_view text, const FlagList& flags, const FlagStarts& starts) {
  if (starts.has_empty_flag) {
    return text.find(',') != std::string_view::npos;
  }
  const std::size_t kinds = starts.first_bytes.size();
  if (kinds == 0) {
    return false;
  }
  if (kinds == 1) {
    const Word first = starts.first_bytes[0];
    const Word case_bit = starts.case_bits[0];
    return flag_in_blocks(text, flags, [first, case_bit](Word next) {
      return zero_bytes((next | case_bit) ^ first);
    });
  }
  return flag_in_blocks(text, flags, [&starts, kinds](Word next) {
    Word marks = 0;
    for (std::size_t k = 0; k < kinds; ++k) {
      marks |= zero_bytes((next | starts.case_bits[k]) ^ starts.first_bytes[k]);
    }
    return marks;
  });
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

bool carries_flag(const std::string& line, const FlagList& flags) {
  return carries_prepared_flag(line, flags, prepare_flags(flags));
}

bool scan_lines(TextReader& reader, const std::string& default_zone, const FlagList& flags,
                std::vector<FlaggedEntry>& entries, RunCounters& counters) {
  const EntrySink sink{nullptr,
                       [&entries](const FlaggedEntry& entry) { entries.push_back(entry); }};
  return scan_lines(reader, default_zone, flags, sink, counters);
}

bool scan_lines(TextReader& reader, const std::string& default_zone, const FlagList& flags,
                const EntrySink& sink, RunCounters& counters) {
  if (sink.opened) {
    sink.opened(text_file_size(reader));
  }
  NodeAddress address;
  if (!default_zone.empty()) {
    address.zone = default_zone;
    address.net = default_zone;
  }
  const FlagStarts starts = prepare_flags(flags);
  std::string_view line;
  std::string line_storage;
  FlaggedEntry entry;  // reused from entry to entry
  while (read_text_line(reader, line, line_storage)) {
    if (is_skipped_line(line)) {
      continue;
    }
    track_address(line, address);
    if (carries_prepared_flag(line, flags, starts)) {
      entry.clear();
      append_pieces(entry, {address.zone, ":", address.net, "/", address.node, " ", line});
      sink.keep(entry);
      ++counters.flagged_entries;
    }
    ++counters.total_entries;
  }
  return !ended_in_read_error(reader);
}

ScanResult scan_nodelist(const std::string& path, const Settings& settings, const FlagList& flags,
                         std::vector<FlaggedEntry>& entries, RunCounters& counters,
                         const Console& console) {
  const EntrySink sink{nullptr,
                       [&entries](const FlaggedEntry& entry) { entries.push_back(entry); }};
  return scan_nodelist(path, settings, flags, sink, counters, console);
}

ScanResult scan_nodelist(const std::string& path, const Settings& settings, const FlagList& flags,
                         const EntrySink& sink, RunCounters& counters, const Console& console) {
  console.out("Bearbeite " + path + "\n");
  TextReader reader;
  if (!open_text_file(path, reader)) {
    console.err("FEHLER: Fehler beim Oeffnen von " + path + "\n");
    return ScanResult::cannot_open;
  }
  const bool complete = scan_lines(reader, settings.default_zone, flags, sink, counters);
  close_text_file(reader);
  if (!complete) {
    console.err("fehler beim Lesen\n");
    return ScanResult::read_error;
  }
  return ScanResult::complete;
}
