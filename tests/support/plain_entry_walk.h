// The plain reading of an entry's fields, as the reference for the
// program's own (output/entry_fields.h): the whole entry (address, blank,
// line) split at commas, blanks and line feeds, and a walk over every field
// from 3 on that lowercases each as it is tested. walk_difference runs both
// side by side, two walks in a row as a Zone entry has, making the changes
// the steps make (a flag field's colons into blanks, the sysop field
// lowercased ahead of the walk) the same way on both, and tells the first
// place where the program hands out another field or leaves a field that
// can be read otherwise than the plain walk. Used by the unit tests and by
// the host extraction fuzz target.
#pragma once

#include <string>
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

// Empty when the program's walk agrees with the plain one on the entry.
inline std::string walk_difference(const std::string& address, const std::string& line) {
  using namespace plain_walk;
  EntryFields fields;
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

}  // namespace test_support
