#include "text/primitives.h"

#include <algorithm>

namespace {

// The one substring search: does `needle` stand somewhere in `text`, each
// byte of the text compared with the needle's by `same`? The texts searched
// are short fields and lines, for which the direct comparison serves.
template <typename Same>
bool occurs(std::string_view text, std::string_view needle, Same same) {
  if (needle.size() > text.size()) {
    return false;
  }
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    std::size_t j = 0;
    while (j < needle.size() && same(text[at + j], needle[j])) {
      ++j;
    }
    if (j == needle.size()) {
      return true;
    }
  }
  return false;
}

}  // namespace

TextSpan span_of(std::string& text) {
  return {text.data(), text.size()};
}

void lower_in_place(char* from, char* to) {
  for (char* p = from; p < to; ++p) {
    *p = lower_ascii(*p);
  }
}

bool contains(std::string_view text, std::string_view needle) {
  return occurs(text, needle, [](char t, char n) { return t == n; });
}

bool contains_lowercased(std::string_view text, std::string_view needle) {
  return occurs(text, needle, [](char t, char n) { return lower_ascii(t) == n; });
}

bool lower_contains(TextSpan text, std::string_view needle) {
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
  for (std::string_view field = field_from(text, 0, is_delimiter); !field.empty();
       field = field_from(text, end_within(text, field), is_delimiter)) {
    fields.push_back(field);
  }
}

std::string_view second_word(std::string_view text) {
  const std::string_view first = field_from(text, 0, is_word_separator);
  if (first.empty()) {
    return {};
  }
  return field_from(text, end_within(text, first), is_word_separator);
}

void colons_to_spaces(TextSpan text) {
  std::replace(text.data, text.data + text.size, ':', ' ');
}
