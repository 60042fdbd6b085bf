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

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/primitives.h"

// The fields that can be read by number: 0 to 5.
constexpr std::size_t numbered_fields = 6;

// Working space reused from entry to entry.
struct EntryFields {
  std::string text;                // the address, a blank and the line
  std::vector<TextSpan> numbered;  // fields 0 to 5; fewer when the entry has fewer
};

// Copies the entry into `fields.text` and splits off its numbered fields.
void take_entry(EntryFields& fields, std::string_view address, std::string_view line);

// Field `k` (0 to 5), or an empty span when the entry has fewer fields.
TextSpan field(const EntryFields& fields, std::size_t k);

// A walk over the fields from field 3 on that hold a colon, in order. It
// leaves every field that can be read (the numbered ones and those with a
// colon) as a walk over all fields from 3 on leaves them that lowercases
// each field as it comes to it: when a field is handed out, it and every
// field before it are lowercase, the fields after it not yet; when the walk
// ends, all of them are. Between two steps the caller may lowercase fields
// and turn the colons of the field handed out into blanks; a later walk
// over the same entry then no longer finds that field.
struct ColonWalk {
  char* lowered_to = nullptr;   // the numbered fields from 3 on are lowercase up to here
  char* searched_to = nullptr;  // the next colon is looked for from here
};

ColonWalk start_colon_walk(EntryFields& fields);

// The next field with a colon, lowercased, in `found`; false when the walk
// is over.
bool next_colon_field(EntryFields& fields, ColonWalk& walk, TextSpan& found);
