// Which nodelist the run converts, among the plain copies and the ZIP
// archives that the locator found in the year it settled on.
// How the day is chosen is written at the top of nodelist_choice.cpp.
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
