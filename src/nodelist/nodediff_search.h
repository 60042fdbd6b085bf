// The nodediffs beside the nodelist, found in its directory's listing, and
// the names of the lists they make. Nothing here opens a file: the caller
// lists the directory (after unpacking what arrived zipped, so that a diff
// unpacked just before is found like any other) and reads what is found.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// A nodediff in the nodelist's directory.
struct NodediffFile {
  std::string name;    // as it is on disk
  int day = 0;         // its day number
  int write_year = 0;  // the year of its last write, in local time
};

// The day number of a nodediff's name: the one to three digits that
// follow its last dot and end it, of a value from 1 to 366; 0 when the
// name carries no such day (NODEDIFF.Z29, which is zipped, or nodediff.txt).
int nodediff_day_of(const std::string& name);

// The nodediffs among `entries`: those whose names contain the lowercase
// `word` in any letter case and carry a day number, in the listing's order.
// A name that also contains `list_word`, what the locator's candidates
// contain, is a nodelist's and no diff: with an othernet's word that its
// lists' names contain too (FSXNET.036 for the word "fsxnet"), the list
// would otherwise be taken for its own diff.
std::vector<NodediffFile> find_nodediffs(const std::vector<platform::DirEntry>& entries,
                                         const std::string& word, const std::string& list_word);

// The entry that `name` finds in a listing, as the platform finds a file
// by its name: the entry of exactly that name, else the first in byte order
// whose name differs from it in letter case alone; nullptr when none does.
const platform::DirEntry* entry_named(const std::vector<platform::DirEntry>& entries,
                                      const std::string& name);

// The name of the list that the nodediff of `day` makes from the list
// named `list_name`: the list's base name, in its letter case, a dot and
// the day in three digits (NODELIST.122 and day 129 give NODELIST.129).
std::string next_list_name(const std::string& list_name, int day);
