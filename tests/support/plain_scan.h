// The scan read literally, as the reference for the program's scanner
// (nodelist/scanner.h), which finds lines, comment marks, flags and fields
// many bytes at a time: the lines as the plain reading gives them, comment
// lines left out, each line split at commas and line feeds and a copy of
// its first field tested for the structure keywords with lower_contains,
// and the flag rule as a search of the lowercased line. Used by the
// scanner's tests and its fuzz target.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "collecting_sink.h"
#include "config/settings.h"
#include "plain_text_reading.h"
#include "text/primitives.h"

namespace test_support {

struct PlainScan {
  std::vector<KeptEntry> entries;
  int total_entries = 0;
  bool read_error = false;
};

inline bool plainly_flagged(const std::string& line, const FlagList& flags) {
  std::string lowered = line;
  lower_contains(lowered, "");
  for (const std::string& flag : flags) {
    if (lowered.find("," + flag) != std::string::npos) {
      return true;
    }
  }
  return false;
}

inline PlainScan plain_scan(const std::string& bytes, const std::string& default_zone,
                            const FlagList& flags, std::size_t fail_at = std::string::npos) {
  const PlainReading reading = plain_reading(bytes, fail_at);
  PlainScan scan;
  scan.read_error = reading.read_error;
  std::string zone = "0";
  std::string net = "0";
  std::string node = "0";
  if (!default_zone.empty()) {
    zone = default_zone;
    net = default_zone;
  }
  std::vector<std::string_view> fields;
  for (const std::string& line : reading.lines) {
    if (line.find_first_of(";%") != std::string::npos) {
      continue;
    }
    split_fields(line, ",\n", fields);
    if (!fields.empty()) {
      std::string keyword(fields[0]);
      const bool has_number = fields.size() > 1;
      const std::string number(has_number ? fields[1] : std::string_view());
      if (lower_contains(keyword, "zone")) {
        if (has_number) {
          zone = net = number;
          node = "0";
        }
      } else if (lower_contains(keyword, "region") || lower_contains(keyword, "host")) {
        if (has_number) {
          net = number;
          node = "0";
        }
      } else if (lower_contains(keyword, "hub") || lower_contains(keyword, "pvt")) {
        if (has_number) {
          node = number;
        }
      } else if (lower_contains(keyword, "down") || lower_contains(keyword, "hold")) {
        node = "65555";
      } else {
        node = keyword;
      }
    }
    if (plainly_flagged(line, flags)) {
      scan.entries.push_back({zone + ":" + net + "/" + node, line});
    }
    ++scan.total_entries;
  }
  return scan;
}

}  // namespace test_support
