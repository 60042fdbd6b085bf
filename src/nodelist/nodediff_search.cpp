/*
 * Works on names alone: the day parsed from an entry's extension, with 0 standing for no day,
 * decides whether the entry can be a diff. The search copies what it keeps, while the lookup by
 * name returns a pointer into the caller's vector, good only until that vector changes. No state
 * is kept between calls.
 */
#include "nodelist/nodediff_search.h"

#include <algorithm>

#include "nodelist/locator.h"
#include "text/primitives.h"

namespace {

constexpr int last_day_of_a_year = 366;

}  // namespace

int nodediff_day_of(const std::string& name) {
  const std::string extension = split_path(name).extension;
  // The extension keeps its dot, so ".129" gives "129"; substr(1) on an empty string would throw.
  const std::string digits = extension.empty() ? "" : extension.substr(1);
  if (digits.empty() || digits.size() > 3 || !all_digits(digits)) {
    return 0;
  }
  int day = 0;
  for (const char c : digits) {
    day = day * 10 + (c - '0');
  }
  // "367" is turned into 0 here, and "000" is 0 already, so both read as no day.
  return day <= last_day_of_a_year ? day : 0;
}

std::vector<NodediffFile> find_nodediffs(const std::vector<platform::DirEntry>& entries,
                                         const std::string& word, const std::string& list_word) {
  std::vector<NodediffFile> found;
  for (const platform::DirEntry& entry : entries) {
    const int day = nodediff_day_of(entry.name);
    if (day > 0 && contains_lowercased(entry.name, word) &&
        !is_nodelist_candidate_name(entry.name, list_word)) {
      found.push_back({entry.name, day, entry.write_year});
    }
  }
  return found;
}

const platform::DirEntry* entry_named(const std::vector<platform::DirEntry>& entries,
                                      const std::string& name) {
  const platform::DirEntry* found = nullptr;
  const std::string wanted = lowered(name);
  for (const platform::DirEntry& entry : entries) {
    if (entry.name == name) {
      return &entry;
    }
    // The search goes on after a match, since the exact name may still follow; keeping the
    // smallest makes the result independent of the listing's order.
    if (lowered(entry.name) == wanted && (found == nullptr || entry.name < found->name)) {
      found = &entry;
    }
  }
  return found;
}

std::string next_list_name(const std::string& list_name, int day) {
  return dated_nodelist_path({"", "", split_path(list_name).base_name, ""}, day);
}
