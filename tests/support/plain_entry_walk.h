// The plain reading of an entry's fields, as the reference for the
// program's own (output/entry_fields.h): the whole entry (address, blank,
// line) split at commas, blanks and line feeds, and a walk over every field
// from 3 on that lowercases each as it is tested. walk_difference runs both
// side by side, two walks in a row as a Zone entry has, making the changes
// the steps make (a flag field's colons into blanks, the sysop field
// lowercased ahead of the walk) the same way on both, and tells the first
// place where the program hands out another field or leaves a field that
// can be read otherwise than the plain walk. operations_difference does
// the same for the operations the rules make on fields, against their
// plain forms in text/primitives.h. Used by the unit tests and by the host
// extraction fuzz target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/entry_fields.h"

namespace test_support {

namespace plain_walk {

using Place = std::pair<std::size_t, std::size_t>;  // offset and size in the entry's text

inline bool is_entry_delimiter(char c) {
  return c == ',' || c == ' ' || c == '\n';
}

struct PlainEntry {
  std::string text;
  std::vector<Place> fields;  // all of them
};

inline PlainEntry plain_entry(const std::string& address, const std::string& line) {
  PlainEntry e{address + " " + line, {}};
  std::size_t i = 0;
  while (i < e.text.size()) {
    while (i < e.text.size() && is_entry_delimiter(e.text[i])) {
      ++i;
    }
    const std::size_t start = i;
    while (i < e.text.size() && !is_entry_delimiter(e.text[i])) {
      ++i;
    }
    if (i > start) {
      e.fields.emplace_back(start, i - start);
    }
  }
  return e;
}

inline void lower_place(std::string& text, Place p) {
  for (std::size_t k = p.first; k < p.first + p.second; ++k) {
    if (text[k] >= 'A' && text[k] <= 'Z') {
      text[k] = static_cast<char>(text[k] - 'A' + 'a');
    }
  }
}

inline std::string text_at(const std::string& text, Place p) {
  return text.substr(p.first, p.second);
}

inline Place place_of(const EntryFields& fields, TextSpan span) {
  return {static_cast<std::size_t>(span.data - fields.text.data()), span.size};
}

// The numbered fields, and the fields given, read the same on both sides;
// else a description of the first that does not.
inline std::string fields_difference(const EntryFields& fields, const PlainEntry& plain,
                                     const std::vector<Place>& also) {
  for (std::size_t k = 0; k < numbered_fields; ++k) {
    const TextSpan fast = field(fields, k);
    if (k >= plain.fields.size()) {
      if (fast.size != 0) {
        return "field " + std::to_string(k) + " is there but should not be";
      }
    } else if (place_of(fields, fast) != plain.fields[k] ||
               fast.view() != text_at(plain.text, plain.fields[k])) {
      return "field " + std::to_string(k) + " is \"" + std::string(fast.view()) +
             "\" instead of \"" + text_at(plain.text, plain.fields[k]) + "\"";
    }
  }
  for (const Place& p : also) {
    if (fields.text.substr(p.first, p.second) != text_at(plain.text, p)) {
      return "the field at " + std::to_string(p.first) + " is \"" +
             fields.text.substr(p.first, p.second) + "\" instead of \"" + text_at(plain.text, p) +
             "\"";
    }
  }
  return {};
}

}  // namespace plain_walk

// Empty when the program's walk agrees with the plain one on the entry,
// taken into `fields`, which may hold an earlier entry.
inline std::string walk_difference(EntryFields& fields, const std::string& address,
                                   const std::string& line) {
  using namespace plain_walk;
  take_entry(fields, address, line);
  PlainEntry plain = plain_entry(address, line);
  std::string difference = fields_difference(fields, plain, {});
  if (!difference.empty()) {
    return "after the split: " + difference;
  }
  std::size_t visits = 0;
  for (int walk_number = 1; walk_number <= 2; ++walk_number) {
    const std::string in_walk = "walk " + std::to_string(walk_number) + ": ";
    ColonWalk walk = start_colon_walk(fields);
    std::vector<Place> visited;
    for (std::size_t k = 3; k < plain.fields.size(); ++k) {
      const Place place = plain.fields[k];
      lower_place(plain.text, place);
      const std::string plain_field = text_at(plain.text, place);
      if (plain_field.find(':') == std::string::npos) {
        continue;
      }
      TextSpan found;
      if (!next_colon_field(fields, walk, found)) {
        return in_walk + "field " + std::to_string(k) + " was not handed out";
      }
      if (place_of(fields, found) != place) {
        return in_walk + "\"" + std::string(found.view()) + "\" handed out instead of field " +
               std::to_string(k) + " \"" + plain_field + "\"";
      }
      visited.push_back(place);
      difference = fields_difference(fields, plain, visited);
      if (!difference.empty()) {
        return in_walk + "at field " + std::to_string(k) + ": " + difference;
      }
      // The steps' changes, chosen by what the field holds and by the
      // number of the visit, so that every kind of change comes up.
      ++visits;
      const bool is_flag = plain_field.find("ibn:") != std::string::npos ||
                           plain_field.find("ina:") != std::string::npos || visits % 4 == 0;
      if (is_flag) {
        for (std::size_t b = place.first; b < place.first + place.second; ++b) {
          plain.text[b] = plain.text[b] == ':' ? ' ' : plain.text[b];
        }
        colons_to_spaces(found);
      }
      if (visits % 3 == 0 && plain.fields.size() > 4) {
        lower_place(plain.text, plain.fields[4]);
        lower_contains(field(fields, 4), "_");
      }
    }
    TextSpan after;
    if (next_colon_field(fields, walk, after) || next_colon_field(fields, walk, after)) {
      return in_walk + "\"" + std::string(after.view()) + "\" handed out after the last field";
    }
    difference = fields_difference(fields, plain, visited);
    if (!difference.empty()) {
      return in_walk + "at its end: " + difference;
    }
  }
  return {};
}

inline std::string walk_difference(const std::string& address, const std::string& line) {
  EntryFields fields;
  return walk_difference(fields, address, line);
}

namespace plain_walk {

// The pieces of a field the operations are tried on: the whole field, and
// the field without its first byte, which stands one place later against
// the program's pieces of 16 bytes.
inline std::vector<Place> pieces_of(Place field) {
  std::vector<Place> pieces = {field};
  if (field.second > 1) {
    pieces.emplace_back(field.first + 1, field.second - 1);
  }
  return pieces;
}

inline std::string shown(const std::string& text) {
  return "\"" + text + "\"";
}

// One changing operation on `piece` of the entry's text: the program's
// `fast` and the plain `plain` must leave the text alike, looked at from
// 16 bytes before the piece to 16 bytes after it, as far as the program
// reads and writes; the text is as before afterwards.
template <typename Fast, typename Plain>
std::string change_difference(EntryFields& fields, Place piece, const char* name, Fast fast,
                              Plain plain) {
  const std::size_t from = piece.first >= 16 ? piece.first - 16 : 0;
  const std::size_t to = std::min(fields.text.size(), piece.first + piece.second + 16);
  const std::string before = fields.text.substr(from, to - from);
  std::string expected = before;
  std::string changed = expected.substr(piece.first - from, piece.second);
  plain(changed);
  expected.replace(piece.first - from, piece.second, changed);
  fast(TextSpan{fields.text.data() + piece.first, piece.second});
  std::string difference;
  if (fields.text.compare(from, to - from, expected) != 0) {
    difference = std::string(name) + " of " +
                 shown(before.substr(piece.first - from, piece.second)) +
                 " changed the text otherwise than its plain form";
  }
  std::copy(before.begin(), before.end(), fields.text.begin() + static_cast<std::ptrdiff_t>(from));
  return difference;
}

// read_flag_field() on `piece` (whose text is `text`) against the plain
// rule: which needle the text contains, the text with its colons turned
// into blanks when one is found, and the second word of that; the entry's
// text is as before afterwards.
inline std::string flag_field_difference(EntryFields& fields, Place piece, const std::string& text,
                                         std::string_view first, std::string_view second) {
  const int needle = contains(text, first) ? 1 : contains(text, second) ? 2 : 0;
  std::string words = text;
  if (needle != 0) {
    std::replace(words.begin(), words.end(), ':', ' ');
  }
  const std::string_view expected_word = needle != 0 ? second_word(words) : std::string_view{};
  const std::string before = fields.text;
  std::string expected_text = before;
  expected_text.replace(piece.first, piece.second, words);
  const TextSpan span{fields.text.data() + piece.first, piece.second};
  const FlagField got = read_flag_field(span, first, second);
  const bool inside =
      got.word.size == 0 ||
      (got.word.data >= span.data && got.word.data + got.word.size <= span.data + span.size);
  std::string difference;
  if (got.needle != needle || !inside || got.word.view() != expected_word ||
      fields.text != expected_text) {
    difference = "read_flag_field(" + shown(text) + ", " + shown(std::string(first)) + ", " +
                 shown(std::string(second)) + ") gives needle " + std::to_string(got.needle) +
                 " and word " + shown(std::string(got.word.view())) + " instead of needle " +
                 std::to_string(needle) + " and word " + shown(std::string(expected_word)) +
                 (fields.text != expected_text ? ", and changes the text otherwise" : "");
  }
  fields.text = before;
  return difference;
}

}  // namespace plain_walk

// Empty when every operation the rules make on fields gives, on every
// field of the entry and on pieces of it, what its plain form gives:
// field_contains() as contains() for the needles the rules use and for
// needles taken from the field, lower_field() as lower_in_place(), and
// second_word_of() as second_word(), before and after the colons are turned
// into blanks, read_flag_field() as the plain flag test, colons into blanks
// and second word. lower_field(), tried on whole fields, must touch nothing
// outside them.
inline std::string operations_difference(EntryFields& fields, const std::string& address,
                                         const std::string& line) {
  using namespace plain_walk;
  take_entry(fields, address, line);
  const PlainEntry plain = plain_entry(address, line);
  for (const Place& field_place : plain.fields) {
    for (const Place& piece : pieces_of(field_place)) {
      const TextSpan span{fields.text.data() + piece.first, piece.second};
      const std::string text = text_at(plain.text, piece);
      // Needles of the rules (the flag names, the one-byte tests, the
      // shortest and the longest keyword), and needles taken from the entry
      // around the piece: the piece itself, with the byte after it, and
      // parts of it.
      const std::string_view entry_text = plain.text;
      const std::string_view here = entry_text.substr(piece.first);
      std::vector<std::string_view> needles = {"ibn:",
                                               "ina:",
                                               ".",
                                               "_",
                                               "hub",
                                               "region",
                                               "",
                                               here.substr(0, text.size()),
                                               here.substr(0, text.size() + 1)};
      if (text.size() >= 3) {
        needles.push_back(here.substr(text.size() / 2, 2));
        needles.push_back(here.substr(1, text.size() - 1));
        needles.push_back(here.substr(0, text.size() - 1));
      }
      for (const std::string_view needle : needles) {
        if (field_contains(span, needle) != contains(text, needle)) {
          return "field_contains(" + shown(text) + ", " + shown(std::string(needle)) + ") is wrong";
        }
      }
      for (const bool colons_turned : {false, true}) {
        std::string words = text;
        if (colons_turned) {
          std::replace(words.begin(), words.end(), ':', ' ');
          std::copy(words.begin(), words.end(), span.data);
        }
        const TextSpan second = second_word_of(span);
        const bool inside =
            second.size == 0 ||
            (second.data >= span.data && second.data + second.size <= span.data + span.size);
        if (colons_turned) {
          std::copy(text.begin(), text.end(), span.data);
        }
        if (!inside || std::string(second.view()) != second_word(words)) {
          return "second_word_of(" + shown(words) + ") is " + shown(std::string(second.view()));
        }
      }
      // read_flag_field() as the plain test, colons into blanks and second
      // word: for the flag names, for one-byte needles and for needles from
      // the piece, in both orders.
      const std::vector<std::pair<std::string_view, std::string_view>> needle_pairs = {
          {"ibn:", "ina:"},
          {"ina:", "ibn:"},
          {":", "."},
          {here.substr(0, 2), "ibn:"},
          {"ina:", here.substr(0, std::min<std::size_t>(text.size(), 4))}};
      for (const auto& [first, second] : needle_pairs) {
        const std::string difference =
            flag_field_difference(fields, piece, text, first.empty() ? "i" : first, second);
        if (!difference.empty()) {
          return difference;
        }
      }
      if (piece != field_place) {
        continue;
      }
      const std::string difference = change_difference(
          fields, piece, "lower_field", [](TextSpan t) { lower_field(t); },
          [](std::string& t) { lower_in_place(t.data(), t.data() + t.size()); });
      if (!difference.empty()) {
        return difference;
      }
    }
  }
  return {};
}

}  // namespace test_support
