// The flag test of the scanner: a line carries a wanted flag when, read in
// lowercase, it holds a comma followed by one of the flags, anywhere in the
// line (the system name, location and sysop fields included). The matcher
// is made once from the flag list and then asked once per nodelist line.
#pragma once

#include <string_view>
#include <vector>

#include "config/settings.h"
#include "text/byte_blocks.h"

// The flags made ready for the test: for each byte a flag can begin with
// (each once), that byte in all eight places of a block and the bit a
// letter may differ in.
struct FlagMatcher {
  FlagList flags;
  bool has_empty_flag = false;  // then every comma is a match
  std::vector<ByteBlock> first_bytes;
  std::vector<ByteBlock> case_bits;
};

FlagMatcher make_flag_matcher(const FlagList& flags);

// Does `line` hold a comma followed by one of the flags, its letters read
// as lowercase? The line itself is not changed.
bool carries_flag(const FlagMatcher& matcher, std::string_view line);
