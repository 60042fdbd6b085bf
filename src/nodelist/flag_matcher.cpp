#include "nodelist/flag_matcher.h"

#include <algorithm>

namespace flag_matching {

namespace {

// Is there a comma in `text` that is followed by one of the flags?
bool flag_in_places(std::string_view text, const FlagList& flags) {
  for (std::size_t comma = 0; comma < text.size(); ++comma) {
    if (text[comma] == ',' && any_flag_follows(text, comma, flags)) {
      return true;
    }
  }
  return false;
}

}  // namespace

LineKind classify_by_places(std::string_view text, const FlagMatcher& matcher) {
  if (is_skipped_line(text)) {
    return LineKind::comment;
  }
  const bool flagged = matcher.has_empty_flag ? text.find(',') != std::string_view::npos
                                              : flag_in_places(text, matcher.flags);
  return flagged ? LineKind::flagged : LineKind::plain;
}

}  // namespace flag_matching

FlagMatcher make_flag_matcher(const FlagList& flags) {
  FlagMatcher matcher;
  for (const std::string& flag : flags) {
    // A flag with an uppercase letter never occurs in the line read as
    // lowercase.
    if (std::any_of(flag.begin(), flag.end(), [](char c) { return lower_ascii(c) != c; })) {
      continue;
    }
    matcher.flags.push_back(flag);
    if (flag.empty()) {
      matcher.has_empty_flag = true;
      continue;
    }
    const auto first = static_cast<unsigned char>(flag[0]);
    if (std::find(matcher.first_bytes.begin(), matcher.first_bytes.end(), first) !=
        matcher.first_bytes.end()) {
      continue;
    }
    matcher.first_bytes.push_back(first);
    // A lowercase letter matches its uppercase form too, which differs in
    // the bit 0x20 alone; any other byte matches only itself.
    matcher.case_bits.push_back(first >= 'a' && first <= 'z' ? 0x20 : 0);
  }
  return matcher;
}
