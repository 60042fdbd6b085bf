// The line test of the scanner, made once from the flag list and then asked
// once per nodelist line: a line with a semicolon or a percent sign
// anywhere is a comment line; any other line is flagged when, read in
// lowercase, it holds a comma followed by one of the flags, anywhere in the
// line (the system name, location and sysop fields included).
#pragma once

#include <string_view>
#include <vector>

#include "config/settings.h"

// The flags made ready for the test: the flags that can match at all; each
// byte a flag can begin with (each once), and the bit in which a byte of
// the line may differ from it.
struct FlagMatcher {
  FlagList flags;
  bool has_empty_flag = false;  // then every comma is a match
  std::vector<unsigned char> first_bytes;
  std::vector<unsigned char> case_bits;
};

FlagMatcher make_flag_matcher(const FlagList& flags);

enum class LineKind { comment, flagged, plain };

// Tells the kind of `line`: a comment line, else a flagged line when it
// holds a comma followed by one of the flags, its letters read as
// lowercase, else a plain line. The line itself is not changed.
LineKind classify_line(const FlagMatcher& matcher, std::string_view line);
