// The fields of a flagged entry, as host extraction reads them: the address
// and the nodelist line taken as one text, a blank between them, split at
// commas, blanks and line feeds. The text is a private copy, which the
// rules change in place as they test it (lowercasing, colons into blanks),
// so that a field once tested reads lowercase from then on.
//
// Field 0 is the address (up to its first blank, should it hold one). For
// an ordinary node field 1 is the node number, then come the system name,
// location, sysop and phone; for a structure entry field 1 is the keyword
// and the others follow one place later. The rules read fields 0 to 5 by
// number, and later fields only as flags, which hold a colon.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/primitives.h"

// The fields that can be read by number: 0 to 5.
constexpr std::size_t numbered_fields = 6;

// Working space reused from entry to entry.
struct EntryFields {
  // The address, a blank and the line (`size` bytes), then a few line
  // feeds that end every search for a delimiter without a test of the
  // length. Longer when an earlier entry was.
  std::string text;
  std::size_t size = 0;
  std::array<TextSpan, numbered_fields> numbered{};  // fields 0 to 5
  std::size_t numbered_count = 0;                    // fewer when the entry has fewer
  char* lowered_to = nullptr;                        // fields 3 on are lowercase up to here
};

// Copies the entry into `fields.text` and splits off its numbered fields.
void take_entry(EntryFields& fields, std::string_view address, std::string_view line);

// Field `k` (0 to 5), or an empty span when the entry has fewer fields.
inline TextSpan field(const EntryFields& fields, std::size_t k) {
  return k < fields.numbered_count ? fields.numbered[k] : TextSpan{};
}

// A walk over the fields from field 3 on that hold a colon, in order. It
// leaves every field that can be read (the numbered ones and those with a
// colon) as a walk over all fields from 3 on leaves them that lowercases
// each field as it comes to it: when a field is handed out, it and every
// field before it are lowercase, the fields after it not yet; when the walk
// ends, all of them are. Between two steps the caller may lowercase fields
// and turn the colons of the field handed out into blanks; a later walk
// over the same entry then no longer finds that field.
struct ColonWalk {
  char* searched_to = nullptr;  // the next colon is looked for from here
};

ColonWalk start_colon_walk(const EntryFields& fields);

// The next field with a colon, lowercased, in `found`; false when the walk
// is over.
bool next_colon_field(EntryFields& fields, ColonWalk& walk, TextSpan& found);

// The operations the rules make on fields, with the meaning of their
// plain forms in text/primitives.h, written for the short fields and
// needles of an entry.

// contains(text, needle): does `needle` occur in `text`, byte for byte (an
// empty needle always)? Compiled into each caller, so that every test is
// made for its own needle: one pass that compares the needle's first byte,
// or a search for the byte itself when the needle is one byte.
inline bool field_contains(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) {
    return false;
  }
  if (needle.size() <= 1) {
    return needle.empty() || text.find(needle[0]) != std::string_view::npos;
  }
  const std::size_t last = text.size() - needle.size();
  for (std::size_t i = 0; i <= last; ++i) {
    if (text[i] == needle[0]) {
      std::size_t j = 1;
      while (j < needle.size() && text[i + j] == needle[j]) {
        ++j;
      }
      if (j == needle.size()) {
        return true;
      }
    }
  }
  return false;
}

// lower_in_place() on the bytes of `text`: A to Z become a to z.
void lower_field(TextSpan text);

// lower_contains(text, needle): lowercases `text` in place, then tells
// whether it contains `needle`.
inline bool lower_field_contains(TextSpan text, std::string_view needle) {
  lower_field(text);
  return field_contains(text.view(), needle);
}

// second_word(text) as a view into `text`: its second word, the words
// separated as first_two_words() separates them, or an empty text.
std::string_view second_word_of(std::string_view text);
