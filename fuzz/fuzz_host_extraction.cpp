// Fuzzes host extraction through both builders: every line of the input
// (its line feed kept) is one flagged entry, whatever it holds, so that
// entries of any shape meet the field tests, the flag walk and the
// comment choice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/line_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<FlaggedEntry> entries;
  std::size_t start = 0;
  while (start < input.size()) {
    const std::size_t line_feed = input.find('\n', start);
    const std::size_t end = line_feed == std::string::npos ? input.size() : line_feed + 1;
    entries.push_back(input.substr(start, end - start));
    start = end;
  }
  fuzz::build_and_check_lines(entries);
  return 0;
}
