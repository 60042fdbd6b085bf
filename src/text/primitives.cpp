/*
 * Lowercases, searches and splits text, either in the caller's own bytes or through views into
 * them; the split and the second word both step with field_from, restarting where end_within says
 * the last field ended.
 */
#include "text/primitives.h"

#include <algorithm>

TextSpan span_of(std::string& text) {
  return {text.data(), text.size()};
}

void lower_in_place(char* from, char* to) {
  for (char* p = from; p < to; ++p) {
    *p = lower_ascii(*p);
  }
}

std::string lowered(std::string_view text) {
  std::string copy(text);
  lower_in_place(copy.data(), copy.data() + copy.size());
  return copy;
}

bool lower_contains(TextSpan text, std::string_view needle) {
  // The text stays lowercased even when the needle is not found; a needle holding a capital A to Z
  // can never match.
  lower_in_place(text.data, text.data + text.size);
  return contains(text.view(), needle);
}

bool lower_contains(std::string& text, std::string_view needle) {
  return lower_contains(span_of(text), needle);
}

bool is_skipped_line(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c == ';' || c == '%'; });
}

void split_fields(std::string_view text, std::string_view delimiters,
                  std::vector<std::string_view>& fields) {
  fields.clear();
  const auto is_delimiter = [delimiters](char c) {
    return delimiters.find(c) != std::string_view::npos;
  };
  // With "a::b" and ":", "a" ends at 1, the search from there skips both colons, "b" ends at 4,
  // and the empty field found there stops the loop.
  for (std::string_view field = field_from(text, 0, is_delimiter); !field.empty();
       field = field_from(text, end_within(text, field), is_delimiter)) {
    fields.push_back(field);
  }
}

std::string_view second_word(std::string_view text) {
  const auto separator = [](char c) { return is_word_separator(c); };
  const std::string_view first = field_from(text, 0, separator);
  if (first.empty()) {
    return {};
  }
  return field_from(text, end_within(text, first), separator);
}

void colons_to_spaces(TextSpan text) {
  std::replace(text.data, text.data + text.size, ':', ' ');
}
