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
    bool zipped = false;
    bool unpacked = false;
    for (const GivenArchive& archive : archives) {
      if (archive.given.day != day || plain_there) {
        continue;
      }
      zipped = true;
      const std::string target =
          directory + (plain != nullptr ? plain->name : archive.given.member_name);
      const UnpackOutcome outcome =
          unpack_archive(directory + archive.name, archive.given, target, env);
      if (outcome == UnpackOutcome::unpacked) {
        unpacked = true;
        break;
      }
      if (outcome == UnpackOutcome::not_written) {
        choice.write_failed = true;
        break;
      }
      choice.archive_unreadable = true;
    }
    if (!zipped || unpacked) {
      choice.found = true;
      choice.day = day;
      return choice;
    }
  }
  choice.reason = message::locator_reason::no_archive_gave_a_list(
      directory, nodelist_candidate_word(parts.base_name), located.year);
  return choice;
}
