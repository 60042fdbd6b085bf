// Fuzzes host extraction into the writer: every line of the input (its line
// feed kept) is one flagged entry, whatever it holds, so that entries of
// any shape meet the field tests, the flag walk and the comment choice. A
// line is read as the entry "ADDRESS LINE": the address is what stands
// before the last blank ahead of the first comma, so it can hold blanks
// too, as number fields with blanks give them. Every entry's fields, and
// the operations the rules make on them, are compared with their plain
// forms, in one working space that takes the entries in turn; then the
// lines are checked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/line_checks.h"
#include "tests/support/plain_entry_walk.h"

namespace {

test_support::KeptEntry entry_of(const std::string& text) {
  const std::size_t comma = text.find(',');
  const std::size_t blank = text.rfind(' ', comma == std::string::npos ? text.size() : comma);
  if (blank == std::string::npos || blank == 0) {
    return {"2:999/1", text};
  }
  return {text.substr(0, blank), text.substr(blank + 1)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<test_support::KeptEntry> entries;
  EntryFields fields;
  for (const std::string& text : fuzz::lines_of(input)) {
    entries.push_back(entry_of(text));
    const test_support::KeptEntry& entry = entries.back();
    std::string difference = test_support::walk_difference(fields, entry.address, entry.line);
    fuzz::check(difference.empty(), "the fields are those of the plain reading",
                difference + " in " + text);
    difference = test_support::operations_difference(fields, entry.address, entry.line);
    fuzz::check(difference.empty(), "the field operations give what their plain forms give",
                difference + " in " + text);
  }
  fuzz::build_and_check_lines(entries);
  return 0;
}
