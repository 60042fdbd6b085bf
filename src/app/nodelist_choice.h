// Which nodelist the run converts, among the plain copies and the ZIP
// archives that the locator found in the year it settled on.
//
// - Every archive of that year is opened, in the byte order of the names:
//   one whose one file is named like the nodelist with a day of three
//   digits ending in the archive's two gives that day; every other is
//   reported (before anything else is printed) and gives none.
// - The days, the plain copies' newest and the archives', are taken
//   newest first. A day whose plain file is there (the configured path
//   with that day, found as the platform finds it, written in that year or
//   later) is the one converted, and its archives are left alone. Else
//   its archives are unpacked into it, in the byte order of their names,
//   until one is; when none is, or its file cannot be written, the next
//   day is taken. A day of the plain copies alone is converted as it is.
//   While the check is on, an archive whose list lacks its check value,
//   or carries a wrong one, gives no list (app/archive_unpacking.h).
// - When no day gives a list, the reason says whether an archive's list
//   could not be written, or no archive gave one.
// - The unpacked file is named as the one the scan then reads: a file of
//   that day in another letter case (last year's, say) is replaced under
//   its own name, and without one it takes the name the archive gives it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/run.h"
#include "config/settings.h"
#include "nodelist/locator.h"

struct NodelistChoice {
  bool found = false;
  int day = 0;                      // found: the day converted
  std::string reason;               // not found: the text of the reason line
  bool archive_unreadable = false;  // an archive could not be read
  bool write_failed = false;        // an unpacked file could not be written
};

// Chooses the day the run converts from what `located` found, unpacking
// an archive where that is needed, and reporting each step on the console
// (see the top).
NodelistChoice choose_nodelist(const Settings& settings, const LocatedNodelist& located,
                               const RunEnvironment& env);

// What choose_nodelist would do, found without unpacking anything: the
// day a run converts, and the archives it would unpack into that day's
// file first (tried in this order until one gives the file). An archive
// that cannot be unpacked then is not foreseen: the run goes on to the
// next day. For Nodemill --check.
struct NodelistPlan {
  bool found = false;
  int day = 0;
  std::string reason;                      // not found: the text of the reason line
  std::vector<std::string> archives;       // paths; empty: the day's file is there
  std::vector<std::string> unpacked_into;  // for each archive, the file it would make
  std::vector<std::pair<std::string, std::string>> unreadable_archives;  // path, why
};

NodelistPlan plan_nodelist(const Settings& settings, const LocatedNodelist& located);
