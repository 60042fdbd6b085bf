// How the configuration was read, line by line, told for Nodemill --check:
// the reading of config/settings.h shows every line to the report as it
// goes, and the report says what the line did and what of it was not read,
// so that a remark that made a line a comment, a misspelt keyword or a
// value cut at a blank is seen before a run relies on it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "config/settings.h"

struct ConfigReport {
  bool ansi_code_page = false;  // paths are read in the ANSI code page (Windows)
  int line_number = 0;          // of the file's line the last piece belonged to
  int piece = 0;                // that piece's number within its line
  bool line_goes_on = false;    // the last piece filled its room: the line goes on
  // The line that last set each keyword, 0 for none.
  std::array<int, config_keyword_count> set_by{};
  std::string text;  // the report so far
};

// Adds what the reading did with `line` to the report.
void report_config_line(ConfigReport& report, const ConfigLineRead& line);

// The settings a run works with, each keyword's value (or that it is not
// set) and what it makes the run do.
std::string settings_in_effect(const Settings& settings, const FlagList& flags);

// Whether two words are within `most` letters of each other: the fewest
// letters put in, left out, changed or swapped with their neighbour that
// make one into the other.
bool within_letters(std::string_view a, std::string_view b, std::size_t most);
