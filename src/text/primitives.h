// The small text operations that every module uses to look into a line.
// Several of them change the text they are given (lowercasing, splitting,
// colons into blanks); the callers rely on those effects, for example to
// find a text lowercased once it has been tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A writable piece of a text owned by someone else, such as one field of a
// split line. Valid as long as the text it points into is not resized.
struct TextSpan {
  char* data = nullptr;
  std::size_t size = 0;

  std::string_view view() const { return {data, size}; }
};

TextSpan span_of(std::string& text);

// A to Z become a to z; every other byte stays as it is. Written without
// a branch, so that loops over a text neither mispredict nor stop the
// compiler from vectorising them.
inline char lower_ascii(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  const unsigned char is_upper = static_cast<unsigned char>(u - 'A') < 26 ? 1 : 0;
  return static_cast<char>(u | (is_upper << 5));
}

// Lowercases A to Z of the bytes from `from` up to `to`, in place.
void lower_in_place(char* from, char* to);

// Does `needle` occur in `text`, byte for byte? An empty needle always
// occurs. Nothing is lowercased.
bool contains(std::string_view text, std::string_view needle);

// True when the text holds a semicolon or a percent sign anywhere.
bool is_skipped_line(std::string_view text);

// Lowercases A to Z of `text` in place (no other byte changes), then tells
// whether `needle` occurs in it. An empty needle always occurs.
bool lower_contains(TextSpan text, std::string_view needle);
bool lower_contains(std::string& text, std::string_view needle);

// Splits `text` into fields separated by runs of any of the `delimiters`.
// Leading delimiters are skipped and a field is never empty. As a mark of
// the split, the first delimiter after each field is overwritten by a NUL
// byte in `text`. `fields` receives views into `text`. With `most` given,
// the split stops once it has made that many fields: the text after the
// last of them is left as it is.
void split_fields(std::string& text, std::string_view delimiters, std::vector<TextSpan>& fields,
                  std::size_t most = SIZE_MAX);

// The field numbered `index`, or an empty span when the list is shorter.
TextSpan field_at(const std::vector<TextSpan>& fields, std::size_t index);

// Stores the first and second word of `text` into `first` and `second` and
// returns how many were found (0, 1 or 2). Words are separated by blank,
// tab, line feed, vertical tab, form feed and carriage return. A word that
// is not present leaves its receiving text unchanged.
int first_two_words(std::string_view text, std::string& first, std::string& second);

// The second word of `text`, or an empty text when it has fewer words.
std::string second_word(std::string_view text);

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

// True for the bytes that separate words.
inline bool is_word_separator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
