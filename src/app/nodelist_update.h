// Bringing the nodelist up to date before the run: the weekly nodediffs
// beside the newest nodelist are applied to it one after another, each new
// list checked and written beside the others, until no diff applies. The
// run then converts the last list made, or found made already.
//
// - The diffs are the entries of the nodelist's directory whose names
//   contain the configured word (nodelist/nodediff_search.h). The one
//   that applies to a list is the one whose line 1 is the list's line 1
//   (nodelist/nodediff.h), the highest day among several; each is taken
//   at most once, so the chain always ends.
// - Its result is the nodelist of the diff's day, named after the list it
//   is made from (NODELIST.122 and NODEDIFF.129 give NODELIST.129). It is
//   replaced as a whole, byte for byte, under the lock of its directory.
// - A result that is already there, written no earlier than the diff's
//   year, is not made again: the chain goes on from it. One of an earlier
//   year is last year's list of that day, which the new one replaces, as
//   the list of that day would when it arrives: across the new year the
//   diff of day 3 makes this year's NODELIST.003 beside the NODELIST.003 a
//   year old.
// - The chain goes by line 1, not by day numbers, so a diff of day 3
//   applies to the list of day 362. The list it makes is written now, in
//   the current year, so the next run's locator takes it as the newest.
// - Diffs that arrive zipped (NODEDIFF.Z29, holding NODEDIFF.129) are
//   unpacked beside their archives first, as the nodelist's archives are
//   (app/archive_unpacking.h), unless the plain diff of that day is there
//   already, written in the archive's year or later; the search then finds
//   them like any other diff.
// - Once no diff applies, each diff left that is later than the list the
//   run converts (its day in the year it was last written after the
//   list's day in the list's year) is reported: it fits no list here (a
//   gap in the chain, or a diff that arrived empty or damaged). Older ones
//   stay silent. Not after a failure, which is reported already.
// - Under the lock of the directory, a new list (or an unpacked diff) is
//   looked for once more, and one that another run made meanwhile is taken
//   (app/made_meanwhile.h).
// - A file whose name makes it a nodelist candidate is never a diff.
// - The lists and diffs it is made from are never changed or removed, nor
//   are the archives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/run.h"
#include "config/settings.h"
#include "nodelist/locator.h"

struct NodelistUpdate {
  int day = 0;                      // the day of the newest list, which the run converts
  bool diff_misfit = false;         // a diff did not apply, its result's check value was wrong,
                                    // or a later diff fits no list
  bool incomplete = false;          // a file could not be read, or a new list or diff not written
  bool archive_unreadable = false;  // a zipped diff could not be read
};

// Applies the diffs named by the settings to the list of `day` (the
// configured path with that day, as it is on disk), reporting each step on
// the console (see the top). Without a word for the diffs, does nothing:
// the newest list is that one.
NodelistUpdate update_nodelist(const Settings& settings, int day, const RunEnvironment& env);

// One diff of the chain as a run would take it.
struct NodediffStep {
  std::string diff;           // its path
  std::string list;           // the list it applies to
  std::string made;           // the list it gives
  bool made_already = false;  // that list is there already and is not made again
};

// What update_nodelist would do, found without unpacking or writing
// anything: for Nodemill --check. A list still to be made is made in
// memory, so that a diff that does not fit is found and the chain followed
// past it as the run would.
struct NodelistUpdatePlan {
  int day = 0;                            // of the list the run would convert
  std::string list_on_disk;               // the newest list of the chain that is there now
  std::vector<std::string> zipped_diffs;  // archives a run would unpack first, in order
  std::vector<std::pair<std::string, std::string>> unreadable_archives;  // path, why
  std::vector<NodediffStep> steps;                                       // in the order they apply
  std::string stopped;       // why the chain cannot be followed further
  bool diff_misfit = false;  // a diff does not fit the list it would apply to (the last step)
  bool later_diffs_fit_no_list = false;  // diffs later than the list converted are left over
};

NodelistUpdatePlan plan_nodelist_update(const Settings& settings, int day,
                                        const RunEnvironment& env);
