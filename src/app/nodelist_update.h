// Bringing the nodelist up to date before the run: the weekly nodediffs
// beside the newest nodelist are applied to it one after another, each new
// list checked and written beside the others, until no diff applies. The
// run then converts the last list made, or found made already. The lists,
// diffs and archives it is made from are never changed or removed. How the
// chain is followed is written at the top of nodelist_update.cpp.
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
