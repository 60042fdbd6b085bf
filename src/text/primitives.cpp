#include "text/primitives.h"

#include <algorithm>
#include <array>

// The texts searched are short fields and lines, for which a direct
// comparison beats the general search.
bool contains(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) {
    return false;
  }
  if (needle.empty()) {
    return true;
  }
  const std::size_t last = text.size() - needle.size();
  for (std::size_t i = 0; i <= last; ++i) {
    std::size_t j = 0;
    while (j < needle.size() && text[i + j] == needle[j]) {
      ++j;
    }
    if (j == needle.size()) {
      return true;
    }
  }
  return false;
}

TextSpan span_of(std::string& text) { return {text.data(), text.size()}; }

bool is_skipped_line(std::string_view text) {
  // Two single-byte searches run far faster than one search for either byte.
  return text.find(';') != std::string_view::npos || text.find('%') != std::string_view::npos;
}

bool lower_contains(TextSpan text, std::string_view needle) {
  // Every byte is stored back, changed or not, so that the loop vectorises.
  for (std::size_t i = 0; i < text.size; ++i) {
    text.data[i] = lower_ascii(text.data[i]);
  }
  return contains(text.view(), needle);
}

bool lower_contains(std::string& text, std::string_view needle) {
  return lower_contains(span_of(text), needle);
}

void split_fields(std::string& text, std::string_view delimiters, std::vector<TextSpan>& fields) {
  fields.clear();
  // One look-up per byte instead of a search through the delimiters.
  std::array<bool, 256> delimiter_table{};
  for (const char d : delimiters) {
    delimiter_table[static_cast<unsigned char>(d)] = true;
  }
  const auto is_delimiter = [&delimiter_table](char c) {
    return delimiter_table[static_cast<unsigned char>(c)];
  };
  char* const data = text.data();
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && is_delimiter(data[i])) {
      ++i;
    }
    if (i == n) {
      break;
    }
    const std::size_t start = i;
    while (i < n && !is_delimiter(data[i])) {
      ++i;
    }
    fields.push_back({data + start, i - start});
    if (i < n) {
      data[i++] = '\0';
    }
  }
}

TextSpan field_at(const std::vector<TextSpan>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : TextSpan{};
}

bool is_word_separator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int first_two_words(std::string_view text, std::string& first, std::string& second) {
  std::string* receivers[] = {&first, &second};
  int found = 0;
  std::size_t i = 0;
  while (found < 2) {
    while (i < text.size() && is_word_separator(text[i])) {
      ++i;
    }
    if (i == text.size()) {
      break;
    }
    const std::size_t start = i;
    while (i < text.size() && !is_word_separator(text[i])) {
      ++i;
    }
    receivers[found++]->assign(text.substr(start, i - start));
  }
  return found;
}

std::string second_word(std::string_view text) {
  std::string first;
  std::string second;
  first_two_words(text, first, second);
  return second;
}

void colons_to_spaces(TextSpan text) { std::replace(text.data, text.data + text.size, ':', ' '); }
