// The small text operations that every module uses to look into a line,
// each in one place: lowercasing, the substring search, the field split and
// the second word. The forms that change the text they are given
// (lowercasing, colons into blanks) are relied on by their callers, for
// example to find a text lowercased once it has been tested. The fast forms
// of the entry fields and of the scanner's line test build on these where
// they can, and are compared with them in the tests.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A writable piece of a text owned by someone else, such as one field of an
// entry. Valid as long as the text it points into is not resized.
struct TextSpan {
  char* data = nullptr;
  std::size_t size = 0;

  std::string_view view() const { return {data, size}; }
};

TextSpan span_of(std::string& text);

// --- lowercasing: A to Z become a to z, every other byte stays ---------

inline char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lowercases the bytes from `from` up to `to`, in place.
void lower_in_place(char* from, char* to);

// A lowercased copy of `text`.
std::string lowered(std::string_view text);

// --- digits: 0 to 9 only, whatever the locale ---------------------------

inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// True when every byte of `text` is a digit (and for an empty text).
inline bool all_digits(std::string_view text) {
  for (const char c : text) {
    if (!is_digit(c)) {
      return false;
    }
  }
  return true;
}

// --- the substring search ----------------------------------------------

// Does `text`, its letters read as lowercase, begin with the lowercase
// `prefix`? The text itself is not changed. The search below tries this at
// every place.
inline bool starts_with_lowercased(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) {
    return false;
  }
  for (std::size_t j = 0; j < prefix.size(); ++j) {
    if (lower_ascii(text[j]) != prefix[j]) {
      return false;
    }
  }
  return true;
}

// The one substring search: does `needle` stand somewhere in `text`, each
// byte of the text compared with the needle's by `same`? The texts searched
// are short fields and lines, for which the direct comparison serves; in
// the header, so that a caller's constant needle is compiled in.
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

// Does `needle` occur in `text`, byte for byte? An empty needle always
// occurs.
inline bool contains(std::string_view text, std::string_view needle) {
  return occurs(text, needle, [](char t, char n) { return t == n; });
}

// Does the lowercase `needle` occur in `text` read as lowercase? The text
// itself is not changed.
inline bool contains_lowercased(std::string_view text, std::string_view needle) {
  return occurs(text, needle, [](char t, char n) { return lower_ascii(t) == n; });
}

// Lowercases `text` in place, then tells whether `needle` occurs in it.
bool lower_contains(TextSpan text, std::string_view needle);
bool lower_contains(std::string& text, std::string_view needle);

// True when the text holds a semicolon or a percent sign anywhere.
bool is_skipped_line(std::string_view text);

// --- fields and words --------------------------------------------------

// The field of `text` that begins at `from` or after it, where
// `is_delimiter` tells the bytes that separate fields: the delimiters
// there are skipped, and the field ends before the next delimiter or at the
// end of the text. Empty, at the end of the text, when only delimiters
// follow. A lambda as `is_delimiter` is compiled into the loop; a function
// pointer is called for every byte.
template <typename IsDelimiter>
std::string_view field_from(std::string_view text, std::size_t from, IsDelimiter is_delimiter) {
  std::size_t start = from;
  while (start < text.size() && is_delimiter(text[start])) {
    ++start;
  }
  std::size_t end = start;
  while (end < text.size() && !is_delimiter(text[end])) {
    ++end;
  }
  return std::string_view(text.data() + start, end - start);
}

// The place in `text` right after `part`, a view into it.
inline std::size_t end_within(std::string_view text, std::string_view part) {
  return static_cast<std::size_t>(part.data() - text.data()) + part.size();
}

// Splits `text` into fields separated by runs of any of the `delimiters`:
// delimiters at the start are skipped and a field is never empty. `fields`
// receives views into `text`, in order.
void split_fields(std::string_view text, std::string_view delimiters,
                  std::vector<std::string_view>& fields);

// True for the bytes that separate words: blank, tab, line feed, vertical
// tab, form feed and carriage return.
inline bool is_word_separator(char c) {
  // Tab, line feed, vertical tab, form feed and carriage return are the
  // bytes 9 to 13.
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// The second word of `text`, a view into it; empty when it has fewer than
// two words. Anything after it is ignored.
std::string_view second_word(std::string_view text);

// Replaces every colon of `text` by a blank, in place.
void colons_to_spaces(TextSpan text);

// Appends the pieces to `out` one after another: the room is made once and
// each piece copied into it, instead of growing the text piece by piece.
inline void append_pieces(std::string& out, std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) {
    size += piece.size();
  }
  const std::size_t old_size = out.size();
  out.resize(old_size + size);
  char* to = out.data() + old_size;
  for (const std::string_view piece : pieces) {
    if (!piece.empty()) {
      std::memcpy(to, piece.data(), piece.size());
      to += piece.size();
    }
  }
}
