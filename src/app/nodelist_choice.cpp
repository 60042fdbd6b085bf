#include "app/nodelist_choice.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/archive_unpacking.h"
#include "nodelist/nodediff_search.h"
#include "text/messages.h"

namespace {

// An archive that gave a day.
struct GivenArchive {
  std::string name;  // as it is on disk
  ArchiveDay given;
};

// Unpacks the archives of `day` into its file, named `target`, in turn
// until one is; false when none is. A file that cannot be written ends the
// day: the others would go into the same place.
bool unpack_day(int day, const std::vector<GivenArchive>& archives, const std::string& directory,
                const std::string& target, const RunEnvironment& env, NodelistChoice& choice) {
  for (const GivenArchive& archive : archives) {
    if (archive.given.day != day) {
      continue;
    }
    switch (unpack_archive(directory + archive.name, archive.given,
                           directory + (target.empty() ? archive.given.member_name : target),
                           env)) {
      case UnpackOutcome::unpacked:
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
  std::vector<GivenArchive> archives;
  std::vector<int> days;
  if (!located.path.empty()) {
    days.push_back(located.day);
  }
  for (const ZipCandidate& archive : located.archives) {
    const std::string path = directory + archive.name;
    ArchiveDay given = read_archive_day(path, parts.base_name, archive.digits);
    if (given.day < 0) {
      report_unreadable_archive(env.console, path, given.reason);
      choice.archive_unreadable = true;
      continue;
    }
    days.push_back(given.day);
    archives.push_back({archive.name, std::move(given)});
  }
  std::sort(days.begin(), days.end(), std::greater<int>());
  days.erase(std::unique(days.begin(), days.end()), days.end());

  for (const int day : days) {
    const std::string plain_name = dated_nodelist_path({"", "", parts.base_name, ""}, day);
    const platform::DirEntry* plain = entry_named(located.entries, plain_name);
    const bool plain_there = plain != nullptr && plain->write_year >= located.year;
    const bool zipped = std::any_of(archives.begin(), archives.end(),
                                    [day](const GivenArchive& a) { return a.given.day == day; });
    // An earlier file of that day is replaced under its own name, which
    // the scan finds; without one the archive names the file.
    if (plain_there || !zipped ||
        unpack_day(day, archives, directory, plain != nullptr ? plain->name : "", env, choice)) {
      choice.found = true;
      choice.day = day;
      return choice;
    }
  }
  choice.reason = message::locator_reason::no_archive_gave_a_list(
      directory, nodelist_candidate_word(parts.base_name), located.year);
  return choice;
}
