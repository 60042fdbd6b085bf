#include "text/primitives.h"

#include <algorithm>

TextSpan span_of(std::string& text) { return {text.data(), text.size()}; }

bool is_skipped_line(std::string_view text) {
  return text.find_first_of(";%") != std::string_view::npos;
}

bool lower_contains(TextSpan text, std::string_view needle) {
  for (std::size_t i = 0; i < text.size; ++i) {
    const char c = text.data[i];
    if (c >= 'A' && c <= 'Z') {
      text.data[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text.view().find(needle) != std::string_view::npos;
}

bool lower_contains(std::string& text, std::string_view needle) {
  return lower_contains(span_of(text), needle);
}

void split_fields(std::string& text, std::string_view delimiters, std::vector<TextSpan>& fields) {
  fields.clear();
  const auto is_delimiter = [delimiters](char c) {
    return delimiters.find(c) != std::string_view::npos;
  };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && is_delimiter(text[i])) {
      ++i;
    }
    if (i == n) {
      break;
    }
    const std::size_t start = i;
    while (i < n && !is_delimiter(text[i])) {
      ++i;
    }
    fields.push_back({text.data() + start, i - start});
    if (i < n) {
      text[i++] = '\0';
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
