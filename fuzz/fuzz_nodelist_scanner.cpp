// Fuzzes the nodelist scanner: the input is a nodelist. The wanted flags
// come from a list chosen by the input's first byte: the usual "ibn ina",
// flags of several first letters, flags with non-letters, an empty flag,
// flags with uppercase letters (which never match the lowercased line),
// flags longer than eight bytes. Checks the lines the reader delivers, both
// ways, against the plain byte-by-byte reading, and the flagged entries and
// counts against the plain scan (the reading, a split copy of each line,
// the keyword tests and the flag rule read literally), for the whole input
// and for a scan cut short by a read error, which keeps a prefix of the
// entries of the whole scan; the check value computed from the raw bytes
// the reader hands on during the whole scan against the literal reference;
// then the node and route lines built from the entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/line_checks.h"
#include "nodelist/nodelist_check.h"
#include "nodelist/scanner.h"
#include "tests/support/collecting_sink.h"
#include "tests/support/plain_nodelist_check.h"
#include "tests/support/plain_scan.h"

namespace {

using Entries = std::vector<test_support::KeptEntry>;

const FlagList& flags_for(const std::uint8_t* data, std::size_t size) {
  static const FlagList lists[] = {
      {"ibn", "ina"},           {"ibn", "ina"},
      {"ibn", "ina"},           {"ibn", "ina", "itn", "cm"},
      {"v34", "1", "-"},        {"", "ibn"},
      {"Ibn", "iNa", "x"},      {"ina:", ":", ","},
      {"i", "b", "n"},          {},
      {"internet-flag", "ibn"},
  };
  const std::size_t count = sizeof lists / sizeof lists[0];
  return lists[size == 0 ? 0 : data[0] % count];
}

// The lines of the input as read_text_line delivers them into a text.
std::vector<std::string> lines_read(fuzz::Source& source) {
  TextReader reader = fuzz::reader_over(source);
  std::vector<std::string> lines;
  std::string line;
  while (read_text_line(reader, line)) {
    lines.push_back(line);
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
    fuzz::check(test_support::plainly_flagged(line, flags), "an entry carries a wanted flag", line);
  }
}

bool scan(fuzz::Source& source, const FlagList& flags, Entries& entries, ScanCounts& counts,
          NodelistCheck& check) {
  TextReader reader = fuzz::reader_over(source);
  const auto take_bytes = [&check](std::string_view block) { check_nodelist_bytes(check, block); };
  reader.raw_bytes = take_bytes;
  test_support::EntryCollector collector;
  const bool complete = scan_lines(reader, "2", flags, collector.sink(), counts);
  close_text_file(reader);
  entries = collector.entries;
  return complete;
}

// For one input in sixteen: the input read after filler lines that end a
// little before the end of the reader's first read, so that the input
// lies across it; the lines must be the filler's and then the input's as
// the plain reading gives them.
void check_across_the_first_read(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || data[1] % 16 != 0) {
    return;
  }
  const std::size_t before = (std::size_t{data[0]} * 7 + size) % 520 + 1;
  std::string bytes;
  std::vector<std::string> expected;
  while (bytes.size() < text_read_size - before) {
    const std::string line =
        std::string(std::min<std::size_t>(70, text_read_size - before - bytes.size() - 1), 'f') +
        "\n";
    bytes += line;
    expected.push_back(line);
  }
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : test_support::plain_reading(input).lines) {
    expected.push_back(line);
  }
  bytes += input;
  fuzz::Source source{bytes.data(), bytes.size()};
  TextReader reader = fuzz::reader_over(source);
  std::vector<std::string> lines;
  std::string_view line;
  std::string storage;
  while (read_text_line(reader, line, storage)) {
    lines.emplace_back(line);
  }
  close_text_file(reader);
  fuzz::check(lines == expected, "the lines across the first read are those of the plain reading");
}

void check_like_plain_scan(const Entries& entries, const ScanCounts& counts,
                           const test_support::PlainScan& plain) {
  fuzz::check(entries.size() == plain.entries.size(), "as many entries as the plain scan");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    fuzz::check(entries[i] == plain.entries[i], "the entries of the plain scan, in order",
                plain.entries[i].address + " " + plain.entries[i].line);
  }
  fuzz::check(counts.total_entries == plain.total_entries, "total_entries as the plain scan");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string text(bytes, size);
  const FlagList& flags = flags_for(data, size);

  // The reader into a text, as the plain reading.
  fuzz::Source for_lines{bytes, size};
  fuzz::check(lines_read(for_lines) == test_support::plain_reading(text).lines,
              "the lines of the plain reading");

  fuzz::Source whole{bytes, size};
  Entries entries;
  ScanCounts counts;
  NodelistCheck check;
  fuzz::check(scan(whole, flags, entries, counts, check),
              "a file without read error scans completely");
  check_entries(entries, counts, flags);
  check_like_plain_scan(entries, counts, test_support::plain_scan(text, "2", flags));
  // A complete scan has handed on every byte the check value counts.
  const NodelistCheckOutcome outcome = nodelist_check_outcome(check);
  const NodelistCheckOutcome plain_outcome = test_support::plain_nodelist_check(text);
  fuzz::check(outcome.has_header == plain_outcome.has_header &&
                  outcome.expected == plain_outcome.expected &&
                  outcome.computed == plain_outcome.computed,
              "the check value of a scan is the literal one");

  fuzz::Source cut{bytes, size};
  cut.fails = true;
  cut.fail_at = fuzz::failure_point(data, size);
  Entries partial;
  ScanCounts partial_counts;
  NodelistCheck partial_check;
  const bool complete = scan(cut, flags, partial, partial_counts, partial_check);
  check_entries(partial, partial_counts, flags);
  const test_support::PlainScan plain_cut = test_support::plain_scan(text, "2", flags, cut.fail_at);
  check_like_plain_scan(partial, partial_counts, plain_cut);
  fuzz::check(complete == !plain_cut.read_error, "a read error told as the plain reading tells it");
  fuzz::check(partial.size() <= entries.size() &&
                  std::equal(partial.begin(), partial.end(), entries.begin()),
              "a scan cut short keeps a prefix of the entries");

  check_across_the_first_read(data, size);
  fuzz::build_and_check_lines(entries);
  return 0;
}
