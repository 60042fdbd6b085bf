#include "app/nodelist_choice.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/archive_unpacking.h"
#include "nodelist/nodediff_search.h"
#include "text/messages.h"

// How the day is chosen:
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

namespace {

// An archive that gave a day.
struct GivenArchive {
  std::string name;  // as it is on disk
  ArchiveDay given;
};

// Unpacks the archives of `day` into its file, named `target`, in turn
// until one is; false when none is. A file that cannot be written ends the
// day: the others would go into the same place.
bool unpack_day(int day, const std::vector<GivenArchive>& archives, const UnpackTarget& target,
                const RunEnvironment& env, NodelistChoice& choice) {
  for (const GivenArchive& archive : archives) {
    if (archive.given.day != day) {
      continue;
    }
    UnpackTarget into = target;
    if (into.name.empty()) {
      into.name = archive.given.member_name;
    }
    switch (unpack_archive(target.directory + archive.name, archive.given, into, env)) {
      case UnpackOutcome::unpacked:
      case UnpackOutcome::made_meanwhile:
        return true;
      case UnpackOutcome::not_written:
        choice.write_failed = true;
        return false;
      case UnpackOutcome::archive_unreadable:
        choice.archive_unreadable = true;
        break;
    }
  }
  return false;
}

// The archives that gave a day, and the days to try, newest first: the
// plain copies' newest and the archives'. An archive that gives none is
// noted in `unreadable` (its path and why), in the order read.
struct CandidateDays {
  std::vector<GivenArchive> archives;
  std::vector<int> days;
  std::vector<std::pair<std::string, std::string>> unreadable;
};

CandidateDays candidate_days(const PathParts& parts, const LocatedNodelist& located) {
  CandidateDays found;
  const std::string directory = parts.drive + parts.directory;
  if (!located.path.empty()) {
    found.days.push_back(located.day);
  }
  for (const ZipCandidate& archive : located.archives) {
    const std::string path = directory + archive.name;
    ArchiveDay given = read_archive_day(path, parts.base_name, archive.digits);
    if (given.day < 0) {
      found.unreadable.emplace_back(path, given.reason);
      continue;
    }
    found.days.push_back(given.day);
    found.archives.push_back({archive.name, std::move(given)});
  }
  std::sort(found.days.begin(), found.days.end(), std::greater<int>());
  found.days.erase(std::unique(found.days.begin(), found.days.end()), found.days.end());
  return found;
}

// The file of `day` as the listing holds it, when it counts as there: last
// written in the located year or later.
const platform::DirEntry* plain_file_of(int day, const PathParts& parts,
                                        const LocatedNodelist& located, bool& there) {
  const platform::DirEntry* plain =
      entry_named(located.entries, dated_nodelist_path({"", "", parts.base_name, ""}, day));
  there = plain != nullptr && plain->write_year >= located.year;
  return plain;
}

bool is_zipped(int day, const std::vector<GivenArchive>& archives) {
  return std::any_of(archives.begin(), archives.end(),
                     [day](const GivenArchive& a) { return a.given.day == day; });
}

}  // namespace

NodelistChoice choose_nodelist(const Settings& settings, const LocatedNodelist& located,
                               const RunEnvironment& env) {
  NodelistChoice choice;
  if (located.year == 0) {
    choice.reason = located.reason;
    return choice;
  }
  const PathParts parts = split_path(settings.nodelist);
  const std::string directory = parts.drive + parts.directory;
  const CandidateDays found = candidate_days(parts, located);
  for (const auto& [path, reason] : found.unreadable) {
    report_unreadable_archive(env.console, path, reason);
    choice.archive_unreadable = true;
  }
  for (const int day : found.days) {
    bool plain_there = false;
    const platform::DirEntry* plain = plain_file_of(day, parts, located, plain_there);
    // An earlier file of that day is replaced under its own name, which
    // the scan finds; without one the archive names the file.
    const UnpackTarget target{directory, plain != nullptr ? plain->name : "", located.year,
                              settings.verify_check_value};
    if (plain_there || !is_zipped(day, found.archives) ||
        unpack_day(day, found.archives, target, env, choice)) {
      choice.found = true;
      choice.day = day;
      return choice;
    }
  }
  const std::string word = nodelist_candidate_word(parts.base_name);
  choice.reason =
      choice.write_failed
          ? message::locator_reason::archive_list_not_written(directory, word, located.year)
          : message::locator_reason::no_archive_gave_a_list(directory, word, located.year);
  return choice;
}

NodelistPlan plan_nodelist(const Settings& settings, const LocatedNodelist& located) {
  NodelistPlan plan;
  if (located.year == 0) {
    plan.reason = located.reason;
    return plan;
  }
  const PathParts parts = split_path(settings.nodelist);
  const std::string directory = parts.drive + parts.directory;
  const CandidateDays found = candidate_days(parts, located);
  plan.unreadable_archives = found.unreadable;
  // The newest day is the one converted unless all its archives fail to
  // unpack, which only unpacking tells.
  if (!found.days.empty()) {
    const int day = found.days.front();
    bool plain_there = false;
    const platform::DirEntry* plain = plain_file_of(day, parts, located, plain_there);
    plan.found = true;
    plan.day = day;
    if (!plain_there && is_zipped(day, found.archives)) {
      for (const GivenArchive& archive : found.archives) {
        if (archive.given.day == day) {
          plan.archives.push_back(directory + archive.name);
          plan.unpacked_into.push_back(
              directory + (plain != nullptr ? plain->name : archive.given.member_name));
        }
      }
    }
    return plan;
  }
  plan.reason = message::locator_reason::no_archive_gave_a_list(
      directory, nodelist_candidate_word(parts.base_name), located.year);
  return plan;
}
