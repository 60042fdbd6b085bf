// Finds the newest dated copy of the nodelist: among the entries of the
// nodelist's directory whose names contain "nodelist" (or the configured
// base name, when that does not contain "nodelist", as othernets name
// their nodelist after the network), those last written in the first of
// the searched years that has any, the one with the highest day number
// (the number after the last dot of the name).
//
// The ZIP archives among them (NODELIST.Z22: an extension of Z and two
// digits, in any letter case) carry no day in their names: the day is the
// one of the file inside, which only opening them tells. The locator
// lists them apart, and the run opens them (app/nodelist_choice.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

// A path taken apart: drive ("c:" or empty), directory (up to and including
// the last slash or backslash), base name, and extension (from the last dot
// after the directory, dot included).
struct PathParts {
  std::string drive;
  std::string directory;
  std::string base_name;
  std::string extension;
};

PathParts split_path(const std::string& path);

// The day number of a candidate's name: the number that the text after
// its last dot starts with; 0 when there is none. Values beyond the range
// of int are held at its limits.
int day_number_of(const std::string& name);

// The years searched, in order: this year, the year before, and the year
// three before (the year two before is never tried).
std::vector<int> searched_years(int current_year);

using DirectoryLister =
    std::function<bool(const std::string& directory, std::vector<platform::DirEntry>& entries,
                       platform::InputFailure& failure)>;

// The text a candidate's name contains, in any letter case: "nodelist",
// or the configured base name when that does not contain it (FSXNET.036
// for the base name "fsxnet").
std::string nodelist_candidate_word(const std::string& base_name);

// Whether an entry's name makes it a candidate for `word`.
bool is_nodelist_candidate_name(const std::string& name, const std::string& word);

// A ZIP archive among the candidates: its name as it is on disk, and the
// two digits of its extension.
struct ZipCandidate {
  std::string name;
  int digits = 0;
};

// The newest plain copy of the nodelist and the archives beside it, or
// why there is none of either.
struct LocatedNodelist {
  std::string path;    // the newest plain copy; empty when there is none
  std::string reason;  // when there is neither a copy nor an archive: why
  int day = 0;         // the day number the path carries
  int year = 0;        // the year the candidates were last written in; 0: none found
  std::vector<ZipCandidate> archives;       // of that year, in the byte order of their names
  std::vector<platform::DirEntry> entries;  // the directory's listing
};

// The newest nodelist named by the `nodelist` setting. Without any
// candidate, the reason names the directory searched and the first of
// these that holds: it does not exist; it cannot be listed; no entry's
// name contains the word a candidate's name contains; none of those was
// last written in the years searched.
LocatedNodelist locate_nodelist(const std::string& nodelist_setting, int current_year,
                                const DirectoryLister& list_directory);

// The path a day number gives: drive, directory and base name of the
// setting, a dot, and the day with at least three digits.
std::string dated_nodelist_path(const PathParts& parts, int day);
