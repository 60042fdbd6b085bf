// Fuzzes the nodelist scanner: the input is a nodelist. Checks the flagged
// entries and counters, that a scan cut short by a read error keeps a
// prefix of the entries of the whole scan, and the node and route lines
// built from the entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/line_checks.h"
#include "nodelist/scanner.h"

namespace {

const FlagList wanted_flags = {"ibn", "ina"};

void check_entries(const std::vector<FlaggedEntry>& entries, const RunCounters& counters) {
  fuzz::check(counters.flagged_entries == static_cast<int>(entries.size()),
              "flagged_entries counts the list");
  fuzz::check(counters.total_entries >= counters.flagged_entries, "total counts flagged lines");
  for (const FlaggedEntry& entry : entries) {
    const std::size_t line_feed = entry.find('\n');
    fuzz::check(line_feed == std::string::npos || line_feed == entry.size() - 1,
                "an entry's only line feed is its last byte");
    fuzz::check(!fuzz::has_byte(entry, '\0'), "an entry holds no NUL byte");
    fuzz::check(entry.find(':') != std::string::npos && entry.find('/') != std::string::npos &&
                    entry.find(' ') != std::string::npos,
                "an entry starts with its address and a blank");
    std::string lowered = entry;
    lower_contains(lowered, "");
    fuzz::check(
        lowered.find(",ibn") != std::string::npos || lowered.find(",ina") != std::string::npos,
        "an entry carries a wanted flag");
  }
}

bool scan(fuzz::Source& source, std::vector<FlaggedEntry>& entries, RunCounters& counters) {
  TextReader reader = fuzz::reader_over(source);
  const bool complete = scan_lines(reader, "2", wanted_flags, entries, counters);
  close_text_file(reader);
  return complete;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);

  fuzz::Source whole{bytes, size};
  std::vector<FlaggedEntry> entries;
  RunCounters counters;
  fuzz::check(scan(whole, entries, counters), "a file without read error scans completely");
  check_entries(entries, counters);

  fuzz::Source cut{bytes, size};
  cut.fails = true;
  cut.fail_at = fuzz::failure_point(data, size);
  std::vector<FlaggedEntry> partial;
  RunCounters partial_counters;
  const bool complete = scan(cut, partial, partial_counters);
  check_entries(partial, partial_counters);
  fuzz::check(partial.size() <= entries.size() &&
                  std::equal(partial.begin(), partial.end(), entries.begin()),
              "a scan cut short keeps a prefix of the entries");
  fuzz::check(partial_counters.total_entries <= counters.total_entries,
              "a scan cut short counts no more lines");
  if (complete) {
    fuzz::check(partial == entries && partial_counters.total_entries == counters.total_entries,
                "a scan that ends before the error gives what the whole file gives");
  }

  fuzz::build_and_check_lines(entries);
  return 0;
}
