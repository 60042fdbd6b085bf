#include "output/entry_fields.h"

#include <algorithm>

// Why this gives what a split of the whole entry gives.
//
// Only the numbered fields are split off (split_fields stops after field 5
// and leaves the rest of the text as it is); the rest are the runs of
// bytes other than the delimiters after the mark of field 5, as a split of
// the whole entry would make them. A field with a colon is therefore found
// by going from the colon to the nearest delimiter, or the rest's start,
// on either side.
//
// Fields 3 onwards lie in one stretch of the text up to its end, apart only
// by delimiters (or the marks the split leaves), which lowercasing leaves
// as they are. So the numbered fields from 3 on are lowercased in long
// pieces, up to the end of each field handed out: the fields before it and
// the field itself, not those after it, as when each field is lowercased
// in turn. A field past field 5 is lowercased only when it holds a colon,
// as no other such field is ever read.
//
// A caller that turns the colons of a field handed out into blanks adds
// delimiters only inside that field, which the walk has passed; such a
// field holds no colon any more, so a later walk passes it over, and the
// fields around it are still found between the same delimiters.

namespace {

bool is_entry_delimiter(char c) {
  return c == ',' || c == ' ' || c == '\n';
}

char* text_end(EntryFields& fields) {
  return fields.text.data() + fields.text.size();
}

char* numbered_end(const EntryFields& fields) {
  return fields.numbered.back().data + fields.numbered.back().size;
}

// The field that holds the byte at `at`, which is no delimiter and lies
// after the start of field 3: a numbered one, or else one in the rest,
// which begins at the byte after the mark of field 5.
TextSpan field_holding(EntryFields& fields, char* at) {
  for (std::size_t k = 3; k < fields.numbered.size(); ++k) {
    if (at < fields.numbered[k].data + fields.numbered[k].size) {
      return fields.numbered[k];
    }
  }
  char* const rest = numbered_end(fields) + 1;
  char* const end = text_end(fields);
  char* start = at;
  while (start > rest && !is_entry_delimiter(start[-1])) {
    --start;
  }
  char* stop = at;
  while (stop < end && !is_entry_delimiter(*stop)) {
    ++stop;
  }
  return {start, static_cast<std::size_t>(stop - start)};
}

}  // namespace

void take_entry(EntryFields& fields, std::string_view address, std::string_view line) {
  fields.text.clear();
  append_pieces(fields.text, {address, " ", line});
  // A line feed is a delimiter too: it belongs to no field.
  split_fields(fields.text, ", \n", fields.numbered, numbered_fields);
}

TextSpan field(const EntryFields& fields, std::size_t k) {
  return field_at(fields.numbered, k);
}

ColonWalk start_colon_walk(EntryFields& fields) {
  if (fields.numbered.size() <= 3) {
    return {};
  }
  return {fields.numbered[3].data, fields.numbered[3].data};
}

bool next_colon_field(EntryFields& fields, ColonWalk& walk, TextSpan& found) {
  if (walk.searched_to == nullptr) {
    return false;
  }
  char* const last_numbered = numbered_end(fields);
  const auto lower_numbered_to = [&walk](char* to) {
    if (to > walk.lowered_to) {
      lower_in_place(walk.lowered_to, to);
      walk.lowered_to = to;
    }
  };
  char* const end = text_end(fields);
  const std::string_view rest(walk.searched_to, static_cast<std::size_t>(end - walk.searched_to));
  const std::size_t colon_at = rest.find(':');
  if (colon_at == std::string_view::npos) {
    lower_numbered_to(last_numbered);
    walk.searched_to = nullptr;
    return false;
  }
  found = field_holding(fields, walk.searched_to + colon_at);
  char* const found_end = found.data + found.size;
  lower_numbered_to(std::min(found_end, last_numbered));
  if (found.data >= last_numbered) {
    lower_in_place(found.data, found_end);
  }
  walk.searched_to = found_end;
  return true;
}
