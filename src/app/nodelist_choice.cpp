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
    const UnpackTarget target{directory, plain != nullptr ? plain->name : "", located.year,
                              settings.work_crccheck == 1};
    if (plain_there || !zipped || unpack_day(day, archives, target, env, choice)) {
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
