#include "nodelist/flag_matcher.h"

#include <algorithm>

#include "text/primitives.h"

namespace {

// Does `text` hold a comma followed by `flag` at `comma`, comparing the
// text's letters as lowercase?
bool flag_follows(std::string_view text, std::size_t comma, const std::string& flag) {
  if (text.size() - comma - 1 < flag.size()) {
    return false;
  }
  for (std::size_t j = 0; j < flag.size(); ++j) {
    if (lower_ascii(text[comma + 1 + j]) != flag[j]) {
      return false;
    }
  }
  return true;
}

// Is there a comma at one of the places `from` to `to` (exclusive) that
// is followed by one of the flags?
bool flag_in_places(std::string_view text, std::size_t from, std::size_t to,
                    const FlagList& flags) {
  for (std::size_t comma = from; comma < to; ++comma) {
    if (text[comma] != ',') {
      continue;
    }
    for (const std::string& flag : flags) {
      if (flag_follows(text, comma, flag)) {
        return true;
      }
    }
  }
  return false;
}

// Eight places at a time: a place is a candidate when it holds a comma and
// `candidates` marks the byte after it (given the eight bytes that follow
// the eight places). Only the rare block with a candidate is looked at
// place by place. The last block overlaps the one before it, so that no
// place is left for a slower loop; a comma in the last place has no byte
// after it and so begins no flag.
template <typename Candidates>
bool flag_in_blocks(std::string_view text, const FlagList& flags, Candidates candidates) {
  const std::size_t n = text.size();
  if (n < 9) {
    return flag_in_places(text, 0, n, flags);
  }
  for (std::size_t at = 0;; at += 8) {
    at = std::min(at, n - 9);
    const ByteBlock commas = zero_bytes(load_block(text.data() + at) ^ every_byte(','));
    if ((commas & candidates(load_block(text.data() + at + 1))) != 0 &&
        flag_in_places(text, at, at + 8, flags)) {
      return true;
    }
    if (at == n - 9) {
      return false;
    }
  }
}

}  // namespace

FlagMatcher make_flag_matcher(const FlagList& flags) {
  FlagMatcher matcher;
  matcher.flags = flags;
  for (const std::string& flag : flags) {
    if (flag.empty()) {
      matcher.has_empty_flag = true;
      continue;
    }
    const char first = flag[0];
    const ByteBlock block = every_byte(static_cast<unsigned char>(first));
    // An uppercase first byte can never match: the line is read lowercased.
    if (lower_ascii(first) != first ||
        std::find(matcher.first_bytes.begin(), matcher.first_bytes.end(), block) !=
            matcher.first_bytes.end()) {
      continue;
    }
    matcher.first_bytes.push_back(block);
    // A lowercase letter matches its uppercase form too, which differs in
    // the bit 0x20 alone; any other byte matches only itself.
    matcher.case_bits.push_back(first >= 'a' && first <= 'z' ? every_byte(0x20) : 0);
  }
  return matcher;
}

// The line's letters are read as lowercase without lowercasing a copy of
// it. The byte after the comma must be a flag's first byte; the usual
// single first byte (of "ibn" and "ina") gets a loop of its own.
bool carries_flag(const FlagMatcher& matcher, std::string_view line) {
  if (matcher.has_empty_flag) {
    return line.find(',') != std::string_view::npos;
  }
  const std::size_t kinds = matcher.first_bytes.size();
  if (kinds == 0) {
    return false;
  }
  if (kinds == 1) {
    const ByteBlock first = matcher.first_bytes[0];
    const ByteBlock case_bit = matcher.case_bits[0];
    return flag_in_blocks(line, matcher.flags, [first, case_bit](ByteBlock next) {
      return zero_bytes((next | case_bit) ^ first);
    });
  }
  return flag_in_blocks(line, matcher.flags, [&matcher, kinds](ByteBlock next) {
    ByteBlock marks = 0;
    for (std::size_t k = 0; k < kinds; ++k) {
      marks |= zero_bytes((next | matcher.case_bits[k]) ^ matcher.first_bytes[k]);
    }
    return marks;
  });
}
