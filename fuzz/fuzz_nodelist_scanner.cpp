// Fuzzes the nodelist scanner: the input is a nodelist. The wanted flags
// come from a list chosen by the input's first byte: the usual "ibn ina",
// flags of several first letters, flags with non-letters, an empty flag,
// flags with uppercase letters (which never match the lowercased line).
// Checks the flagged entries and counts against the flag rule read
// literally, that a scan cut short by a read error keeps a prefix of the
// entries of the whole scan, and the node and route lines built from the
// entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/line_checks.h"
#include "nodelist/scanner.h"
#include "tests/support/collecting_sink.h"

namespace {

using Entries = std::vector<test_support::KeptEntry>;

const FlagList& flags_for(const std::uint8_t* data, std::size_t size) {
  static const FlagList lists[] = {
      {"ibn", "ina"},      {"ibn", "ina"},
      {"ibn", "ina"},      {"ibn", "ina", "itn", "cm"},
      {"v34", "1", "-"},   {"", "ibn"},
      {"Ibn", "iNa", "x"}, {"ina:", ":", ","},
      {"i", "b", "n"},     {},
  };
  const std::size_t count = sizeof lists / sizeof lists[0];
  return lists[size == 0 ? 0 : data[0] % count];
}

// The flag rule read literally: the lowercased line contains a comma and
// then one of the flags.
bool carries_a_flag(const std::string& line, const FlagList& flags) {
  std::string lowered = line;
  lower_contains(lowered, "");
  return std::any_of(flags.begin(), flags.end(), [&lowered](const std::string& flag) {
    return lowered.find("," + flag) != std::string::npos;
  });
}

// The lines of the input as the scanner reads them, without comment lines.
std::vector<std::string> counted_lines(fuzz::Source& source) {
  TextReader reader = fuzz::reader_over(source);
  std::vector<std::string> lines;
  std::string line;
  while (read_text_line(reader, line)) {
    if (!is_skipped_line(line)) {
      lines.push_back(line);
    }
  }
  close_text_file(reader);
  return lines;
}

void check_entries(const Entries& entries, const ScanCounts& counts, const FlagList& flags) {
  fuzz::check(counts.flagged_entries == static_cast<int>(entries.size()),
              "flagged_entries counts the entries");
  fuzz::check(counts.total_entries >= counts.flagged_entries, "total counts flagged lines");
  for (const test_support::KeptEntry& entry : entries) {
    const std::string& line = entry.line;
    const std::size_t line_feed = line.find('\n');
    fuzz::check(line_feed == std::string::npos || line_feed == line.size() - 1,
                "a line's only line feed is its last byte", line);
    fuzz::check(!fuzz::has_byte(line, '\0') && !fuzz::has_byte(entry.address, '\0'),
                "an entry holds no NUL byte", line);
    fuzz::check(!fuzz::has_byte(entry.address, ',') && !fuzz::has_byte(entry.address, '\n'),
                "an address holds no comma and no line feed", entry.address);
    fuzz::check(std::count(entry.address.begin(), entry.address.end(), ':') >= 1 &&
                    entry.address.find('/') != std::string::npos,
                "an address is zone:net/node", entry.address);
    fuzz::check(carries_a_flag(line, flags), "an entry carries a wanted flag", line);
  }
}

bool scan(fuzz::Source& source, const FlagList& flags, Entries& entries, ScanCounts& counts) {
  TextReader reader = fuzz::reader_over(source);
  test_support::EntryCollector collector;
  const bool complete = scan_lines(reader, "2", flags, collector.sink(), counts);
  close_text_file(reader);
  entries = collector.entries;
  return complete;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const FlagList& flags = flags_for(data, size);

  fuzz::Source whole{bytes, size};
  Entries entries;
  ScanCounts counts;
  fuzz::check(scan(whole, flags, entries, counts), "a file without read error scans completely");
  check_entries(entries, counts, flags);

  // Every line that the rule flags is an entry, in order, and no other.
  fuzz::Source again{bytes, size};
  const std::vector<std::string> lines = counted_lines(again);
  fuzz::check(counts.total_entries == static_cast<int>(lines.size()),
              "total_entries counts the lines that are not comments");
  std::vector<std::string> flagged;
  for (const std::string& line : lines) {
    if (carries_a_flag(line, flags)) {
      flagged.push_back(line);
    }
  }
  fuzz::check(flagged.size() == entries.size(), "every flagged line is an entry");
  for (std::size_t i = 0; i < flagged.size(); ++i) {
    fuzz::check(flagged[i] == entries[i].line, "the entries are the flagged lines, in order",
                flagged[i]);
  }

  fuzz::Source cut{bytes, size};
  cut.fails = true;
  cut.fail_at = fuzz::failure_point(data, size);
  Entries partial;
  ScanCounts partial_counts;
  const bool complete = scan(cut, flags, partial, partial_counts);
  check_entries(partial, partial_counts, flags);
  fuzz::check(partial.size() <= entries.size() &&
                  std::equal(partial.begin(), partial.end(), entries.begin()),
              "a scan cut short keeps a prefix of the entries");
  fuzz::check(partial_counts.total_entries <= counts.total_entries,
              "a scan cut short counts no more lines");
  if (complete) {
    fuzz::check(partial == entries && partial_counts.total_entries == counts.total_entries,
                "a scan that ends before the error gives what the whole file gives");
  }

  fuzz::build_and_check_lines(entries);
  return 0;
}
