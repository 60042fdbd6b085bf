/*
 * Turns the nodelist setting and a directory listing into the path of a dated nodelist copy, a
 * list of archives, or a reason why neither exists. The setting is split into parts, its base name
 * gives the word to look for, and the listing is searched year by year until one year has a
 * candidate. Entries of that year are then divided into archives and plain copies, and the winning
 * day number is put back onto the setting's own parts. Directory access goes through the lister
 * passed in, and no state is kept between calls.
 */
#include "nodelist/locator.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <utility>

#include "nodelist/zip_archive.h"
#include "text/messages.h"
#include "text/primitives.h"

// The four parts joined in order give the path back. "c:\fido\nodelist.036" becomes "c:",
// "\fido\", "nodelist" and ".036".
PathParts split_path(const std::string& path) {
  PathParts parts;
  std::size_t rest = 0;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    rest = 2;
  }
  const std::size_t last_separator = path.find_last_of("\\/");
  std::size_t name_start = rest;
  if (last_separator != std::string::npos && last_separator >= rest) {
    name_start = last_separator + 1;
    parts.directory = path.substr(rest, name_start - rest);
  }
  // A dot before the name belongs to a directory, as in "/fido.net/nodelist", and must not start
  // an extension.
  const std::size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && dot >= name_start) {
    parts.base_name = path.substr(name_start, dot - name_start);
    parts.extension = path.substr(dot);
  } else {
    parts.base_name = path.substr(name_start);
  }
  return parts;
}

int day_number_of(const std::string& name) {
  const std::string extension = split_path(name).extension;
  // The dot itself counts as a blank before the number.
  std::size_t i = extension.empty() ? 0 : 1;
  while (i < extension.size() && is_word_separator(extension[i])) {
    ++i;
  }
  bool negative = false;
  if (i < extension.size() && (extension[i] == '+' || extension[i] == '-')) {
    negative = extension[i] == '-';
    ++i;
  }
  std::int64_t value = 0;
  for (; i < extension.size() && is_digit(extension[i]); ++i) {
    // The cap at each digit keeps the 64-bit product from overflowing on a long run of digits. It
    // sits one above INT_MAX so that the negated value can still reach INT_MIN.
    value = std::min<std::int64_t>(value * 10 + (extension[i] - '0'), std::int64_t{INT_MAX} + 1);
  }
  if (negative) {
    return static_cast<int>(std::max<std::int64_t>(-value, INT_MIN));
  }
  return static_cast<int>(std::min<std::int64_t>(value, INT_MAX));
}

std::vector<int> searched_years(int current_year) {
  return {current_year, current_year - 1, current_year - 3};
}

std::string dated_nodelist_path(const PathParts& parts, int day) {
  // Widened before negating, because INT_MIN has no positive counterpart in int. Day 5 gives
  // "005", day -5 gives "-05", and 1234 stays as it is.
  std::string number = std::to_string(day < 0 ? -static_cast<std::int64_t>(day) : day);
  const std::size_t width = day < 0 ? 2 : 3;  // the sign takes one of the three places
  if (number.size() < width) {
    number.insert(0, width - number.size(), '0');
  }
  return parts.drive + parts.directory + parts.base_name + "." + (day < 0 ? "-" : "") + number;
}

// Othernets name their nodelist after the network.
std::string nodelist_candidate_word(const std::string& base_name) {
  // The test below lowercases this copy in place, so the word returned is lowercase, as the name
  // comparison expects. An empty base name, from a setting that ends in a slash, falls back to
  // "nodelist".
  std::string lowered = base_name;
  if (lowered.empty() || lower_contains(lowered, "nodelist")) {
    return "nodelist";
  }
  return lowered;
}

bool is_nodelist_candidate_name(const std::string& name, const std::string& word) {
  return contains_lowercased(name, word);
}

namespace {

LocatedNodelist none_found(std::string reason) {
  LocatedNodelist located;
  located.reason = std::move(reason);
  return located;
}

// Years as the reason line lists them: "2026, 2025, 2023".
std::string year_list(const std::vector<int>& years) {
  std::string list;
  for (const int year : years) {
    list += (list.empty() ? "" : ", ") + std::to_string(year);
  }
  return list;
}

// Why no candidate was found in the directory's `entries`.
std::string reason_for_no_candidate(const std::string& directory, const std::string& word,
                                    const std::vector<platform::DirEntry>& entries,
                                    const std::vector<int>& years_tried) {
  std::vector<int> years_found;
  for (const platform::DirEntry& e : entries) {
    if (is_nodelist_candidate_name(e.name, word)) {
      years_found.push_back(e.write_year);
    }
  }
  if (years_found.empty()) {
    return message::locator_reason::no_name_contains(directory, word);
  }
  // Sorting comes first because std::unique drops only neighbouring duplicates: 2021, 2023, 2021
  // becomes 2023, 2021.
  std::sort(years_found.begin(), years_found.end(), std::greater<int>());
  years_found.erase(std::unique(years_found.begin(), years_found.end()), years_found.end());
  return message::locator_reason::none_of_the_years(directory, word, year_list(years_found),
                                                    year_list(years_tried));
}

}  // namespace

LocatedNodelist locate_nodelist(const std::string& nodelist_setting, int current_year,
                                const DirectoryLister& list_directory) {
  namespace reason = message::locator_reason;
  if (nodelist_setting.empty()) {
    return none_found(std::string(reason::no_setting));
  }
  const PathParts parts = split_path(nodelist_setting);
  const std::string search_directory = parts.drive + parts.directory;
  // A bare name such as "nodelist" ends here, while "c:nodelist" goes on with "c:" as its
  // directory.
  if (search_directory.empty()) {
    return none_found(reason::no_directory(nodelist_setting));
  }
  std::vector<platform::DirEntry> entries;
  platform::InputFailure failure;
  if (!list_directory(search_directory, entries, failure)) {
    return none_found(failure.missing
                          ? reason::directory_missing(search_directory)
                          : reason::directory_not_listed(search_directory, failure.reason));
  }
  const std::string word = nodelist_candidate_word(parts.base_name);
  const std::vector<int> years = searched_years(current_year);
  int found_year = 0;
  for (int year : years) {
    const auto match = [year, &word](const platform::DirEntry& e) {
      return e.write_year == year && is_nodelist_candidate_name(e.name, word);
    };
    // Archives count here too, so a year that holds only archives still ends the search.
    if (std::any_of(entries.begin(), entries.end(), match)) {
      found_year = year;
      break;
    }
  }
  if (found_year <= 0) {
    return none_found(reason_for_no_candidate(search_directory, word, entries, years));
  }
  LocatedNodelist located;
  located.year = found_year;
  // Lets the first plain copy win even when its day is 0 or negative; after that only a higher day
  // replaces it.
  bool plain_found = false;
  for (const platform::DirEntry& e : entries) {
    if (e.write_year != found_year || !is_nodelist_candidate_name(e.name, word)) {
      continue;
    }
    // Archives must be set apart before days are compared, since day_number_of would read ".Z22"
    // as day 0.
    const int digits = zip_archive_digits(e.name);
    if (digits >= 0) {
      located.archives.push_back({e.name, digits});
    } else if (const int day = day_number_of(e.name); !plain_found || day > located.day) {
      located.day = day;
      plain_found = true;
    }
  }
  // With archives alone, both path and reason stay empty.
  if (plain_found) {
    located.path = dated_nodelist_path(parts, located.day);
  }
  std::sort(located.archives.begin(), located.archives.end(),
            [](const ZipCandidate& a, const ZipCandidate& b) { return a.name < b.name; });
  // Moved only now, as the loops above still read the listing.
  located.entries = std::move(entries);
  return located;
}
