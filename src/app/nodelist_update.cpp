#include "app/nodelist_update.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/archive_unpacking.h"
#include "app/made_meanwhile.h"
#include "nodelist/nodediff.h"
#include "nodelist/nodediff_search.h"
#include "nodelist/zip_archive.h"
#include "output/line_file.h"
#include "output/output_file.h"
#include "output/output_locks.h"
#include "text/messages.h"
#include "text/primitives.h"

// How the chain of diffs is followed:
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

namespace {

// A file read for the diffs, a block at a time, through the platform (so
// that a name in another letter case finds it); closed when it goes.
struct SourceFile {
  platform::InputFile file;
  std::string failure;  // why it could not be opened or read, in the system's words

  // The applier's source: the bytes read, 0 at the end, -1 on a failure.
  std::ptrdiff_t operator()(char* to, std::size_t room) {
    std::size_t got = 0;
    if (!platform::read_bytes(file.handle, to, room, got, failure)) {
      return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
  }
};

bool open_source(const std::string& path, SourceFile& source) {
  platform::InputFailure failure;
  source.file.handle = platform::open_for_reading(path, failure);
  source.failure = failure.reason;
  return source.file.handle != nullptr;
}

// What the chain of diffs works with.
struct Chain {
  const Settings& settings;
  const RunEnvironment& env;
  std::string directory;                    // searched, as configured
  std::vector<platform::DirEntry> entries;  // its listing, and the lists written since
  NodelistUpdate update;
};

std::string path_of(const Chain& chain, const std::string& name) {
  return chain.directory + name;
}

void report_unread(Chain& chain, std::string_view message, const std::string& reason) {
  chain.env.console.err(message);
  chain.env.console.err(message::reason(reason));
  chain.update.incomplete = true;
}

enum class Reporting { all, none };

// Line 1 of the file `name` in the directory. A file that cannot be opened
// or read is reported unless `reporting` is none (the scan reports it of
// the list it reads), and gives read_error.
FirstLineRead read_line_one(Chain& chain, const std::string& name, std::string& line,
                            Reporting reporting) {
  const std::string path = path_of(chain, name);
  SourceFile file;
  if (!open_source(path, file)) {
    if (reporting == Reporting::all) {
      report_unread(chain, message::cannot_be_opened(path), file.failure);
    }
    return FirstLineRead::read_error;
  }
  const FirstLineRead read = read_first_line(file, line);
  if (read == FirstLineRead::read_error && reporting == Reporting::all) {
    report_unread(chain, message::cannot_be_read(path), file.failure);
  }
  return read;
}

// A list written now: the chain's listing holds it as of the current year.
void note_written(Chain& chain, const std::string& name) {
  const platform::DirEntry written{name, chain.env.current_year};
  const platform::DirEntry* replaced = entry_named(chain.entries, name);
  if (replaced == nullptr) {
    chain.entries.push_back(written);
  } else {
    chain.entries[static_cast<std::size_t>(replaced - chain.entries.data())] = written;
  }
}

enum class Applied {
  written,
  made_meanwhile,  // another run made the new list while this one waited for the lock
  failed,          // reported
};

// Applies the diff `diff` to the list `list_name`, writing the result as
// `new_name`; a result another run made meanwhile is taken as it is, its
// name as on disk in `made_name`.
Applied apply_one(Chain& chain, const NodediffFile& diff, const std::string& list_name,
                  const std::string& new_name, std::string& made_name) {
  const Console& console = chain.env.console;
  const std::string diff_path = path_of(chain, diff.name);
  const std::string list_path = path_of(chain, list_name);
  const std::string new_path = path_of(chain, new_name);
  // The new list is written as it is made, under the lock of its directory,
  // byte for byte: it carries its own line ends. It replaces whatever has
  // its name, a symbolic link too, so that nothing outside the folder is
  // written through it.
  OutputLocks locks;
  const platform::LinkAtName link = platform::LinkAtName::replaced;
  if (!lock_output_directories(locks, chain.env.files, {new_path}, output_lock_wait_seconds,
                               console, link)) {
    chain.update.incomplete = true;
    return Applied::failed;
  }
  made_name = made_meanwhile(chain.env, chain.directory, new_name, diff.write_year);
  if (!made_name.empty()) {
    return Applied::made_meanwhile;
  }
  console.out(message::applying_nodediff(diff_path, list_path));
  SourceFile list;
  SourceFile diff_file;
  if (!open_source(list_path, list)) {
    report_unread(chain, message::cannot_be_opened(list_path), list.failure);
    return Applied::failed;
  }
  if (!open_source(diff_path, diff_file)) {
    report_unread(chain, message::cannot_be_opened(diff_path), diff_file.failure);
    return Applied::failed;
  }
  OutputFile file;
  if (!begin_locked_output_file(file, locks, chain.env.files, new_path, platform::WriteMode::exact,
                                link)) {
    commit_and_report_line_file(new_path, file, console);
    chain.update.incomplete = true;
    return Applied::failed;
  }
  const auto write = [&file](std::string_view bytes) { return append_to_output_file(file, bytes); };
  const NodediffResult result =
      apply_nodediff(list, diff_file, write, chain.settings.verify_check_value);
  switch (result.failure) {
    case NodediffFailure::none:
    case NodediffFailure::write_failed:
      // A failed write has abandoned the file; its turn reports why.
      if (commit_and_report_line_file(new_path, file, console)) {
        return Applied::written;
      }
      chain.update.incomplete = true;
      return Applied::failed;
    case NodediffFailure::list_read_failed:
      abandon_output_file(file);
      report_unread(chain, message::cannot_be_read(list_path), list.failure);
      return Applied::failed;
    case NodediffFailure::diff_read_failed:
      abandon_output_file(file);
      report_unread(chain, message::cannot_be_read(diff_path), diff_file.failure);
      return Applied::failed;
    default:
      break;
  }
  abandon_output_file(file);
  console.err(message::nodediff_does_not_fit(diff_path, list_path));
  console.err(message::reason(nodediff_failure_reason(result)));
  chain.update.diff_misfit = true;
  return Applied::failed;
}

// A diff left over once the chain has ended.
struct UnappliedDiff {
  NodediffFile file;
  bool has_line_one = false;
};

// The diffs beside the list, each with its line 1 read: those that have
// one are the candidates of the chain (`diffs` and `candidates` side by
// side), those without are kept for the report of what is left over; one
// that cannot be read is reported (where `reporting` says so) and left out.
struct FoundDiffs {
  std::vector<NodediffFile> diffs;
  std::vector<NodediffCandidate> candidates;
  std::vector<UnappliedDiff> without_line_one;
};

FoundDiffs read_found_diffs(Chain& chain, const std::string& list_word, Reporting reporting) {
  FoundDiffs found;
  for (const NodediffFile& diff :
       find_nodediffs(chain.entries, chain.settings.nodediff_word, list_word)) {
    std::string line;
    switch (read_line_one(chain, diff.name, line, reporting)) {
      case FirstLineRead::found:
        found.diffs.push_back(diff);
        found.candidates.push_back({diff.day, line});
        break;
      case FirstLineRead::none:
        found.without_line_one.push_back({diff, false});
        break;
      case FirstLineRead::read_error:
        break;
    }
  }
  return found;
}

// Takes the diff whose line 1 is the list's `line` out of those found;
// false when none is.
bool take_fitting_diff(const std::string& line, FoundDiffs& found, NodediffFile& diff) {
  const std::size_t chosen = choose_nodediff(line, found.candidates);
  if (chosen == found.candidates.size()) {
    return false;
  }
  diff = found.diffs[chosen];
  found.diffs.erase(found.diffs.begin() + static_cast<std::ptrdiff_t>(chosen));
  found.candidates.erase(found.candidates.begin() + static_cast<std::ptrdiff_t>(chosen));
  return true;
}

// The diff's result `new_name` when it is there already: last written in
// the diff's year or later. Null when it is still to be made.
const platform::DirEntry* made_already(const Chain& chain, const std::string& new_name,
                                       const NodediffFile& diff) {
  const platform::DirEntry* made = entry_named(chain.entries, new_name);
  return made != nullptr && made->write_year >= diff.write_year ? made : nullptr;
}

// The report of each diff left over that is later than the list converted
// (its day in the year it was last written after the list's day `day` in
// its year): a gap in the chain, or a diff that arrived empty or damaged,
// would otherwise leave the same stale list converted week after week. An
// older one is last weeks' and stays silent. Empty when none is later.
std::string unapplied_report(const Chain& chain, std::vector<UnappliedDiff> left,
                             const std::string& list_name, int day) {
  const platform::DirEntry* list = entry_named(chain.entries, list_name);
  const int list_year = list != nullptr ? list->write_year : chain.env.current_year;
  const auto later = [day, list_year](const UnappliedDiff& diff) {
    return diff.file.write_year > list_year ||
           (diff.file.write_year == list_year && diff.file.day > day);
  };
  left.erase(std::remove_if(left.begin(), left.end(),
                            [&later](const UnappliedDiff& diff) { return !later(diff); }),
             left.end());
  std::sort(left.begin(), left.end(), [](const UnappliedDiff& a, const UnappliedDiff& b) {
    return a.file.name < b.file.name;
  });
  std::string report;
  for (const UnappliedDiff& diff : left) {
    report += message::nodediff_fits_no_list(path_of(chain, diff.file.name));
    report +=
        message::reason(diff.has_line_one ? std::string(message::line_one_fits_no_list)
                                          : message::diff_without_first_line(longest_first_line));
  }
  return report;
}

// Unpacks the zipped diffs (see the top), in the byte order of their
// names, each beside its archive; the chain's listing holds what is made.
void unpack_zipped_diffs(Chain& chain, const std::string& list_word) {
  std::vector<platform::DirEntry> archives;
  for (const platform::DirEntry& entry : chain.entries) {
    if (zip_archive_digits(entry.name) >= 0 &&
        contains_lowercased(entry.name, chain.settings.nodediff_word) &&
        !is_nodelist_candidate_name(entry.name, list_word)) {
      archives.push_back(entry);
    }
  }
  std::sort(
      archives.begin(), archives.end(),
      [](const platform::DirEntry& a, const platform::DirEntry& b) { return a.name < b.name; });
  for (const platform::DirEntry& archive : archives) {
    const std::string path = path_of(chain, archive.name);
    const ArchiveDay given = read_archive_day(path, split_path(archive.name).base_name,
                                              zip_archive_digits(archive.name));
    if (given.day < 0) {
      report_unreadable_archive(chain.env.console, path, given.reason);
      chain.update.archive_unreadable = true;
      continue;
    }
    const platform::DirEntry* plain =
        entry_named(chain.entries, next_list_name(archive.name, given.day));
    if (plain != nullptr && plain->write_year >= archive.write_year) {
      continue;
    }
    const std::string name = plain != nullptr ? plain->name : given.member_name;
    switch (unpack_archive(path, given, {chain.directory, name, archive.write_year, false},
                           chain.env)) {
      case UnpackOutcome::unpacked:
      case UnpackOutcome::made_meanwhile:
        note_written(chain, name);
        break;
      case UnpackOutcome::archive_unreadable:
        chain.update.archive_unreadable = true;
        break;
      case UnpackOutcome::not_written:
        chain.update.incomplete = true;
        break;
    }
  }
}

// A source over bytes held in memory.
struct MemorySource {
  const std::string& bytes;
  std::size_t at = 0;

  std::ptrdiff_t operator()(char* to, std::size_t room) {
    const std::size_t n = std::min(room, bytes.size() - at);
    std::copy_n(bytes.data() + at, n, to);
    at += n;
    return static_cast<std::ptrdiff_t>(n);
  }
};

// The list that the diff `diff_name` makes from `list_name` (or from
// `list_bytes`, a list made so before), made in memory and written
// nowhere, so that a diff that does not fit is found as the run would find
// it and the chain can be followed past a list not yet on disk. False, the
// reason in `reason`, when it does not fit or cannot be read.
bool make_in_memory(Chain& chain, const std::string& diff_name, const std::string& list_name,
                    const std::string* list_bytes, std::string& made, std::string& reason) {
  SourceFile list_file;
  if (list_bytes == nullptr && !open_source(path_of(chain, list_name), list_file)) {
    reason = list_file.failure;
    return false;
  }
  SourceFile diff;
  if (!open_source(path_of(chain, diff_name), diff)) {
    reason = diff.failure;
    return false;
  }
  made.clear();
  const auto keep = [&made](std::string_view bytes) {
    made.append(bytes);
    return true;
  };
  const bool verify = chain.settings.verify_check_value;
  NodediffResult result;
  if (list_bytes != nullptr) {
    MemorySource held{*list_bytes};
    result = apply_nodediff(held, diff, keep, verify);
  } else {
    result = apply_nodediff(list_file, diff, keep, verify);
  }
  switch (result.failure) {
    case NodediffFailure::none:
      return true;
    case NodediffFailure::list_read_failed:
      reason = list_file.failure;
      return false;
    case NodediffFailure::diff_read_failed:
      reason = diff.failure;
      return false;
    default:
      reason = nodediff_failure_reason(result);
      return false;
  }
}

}  // namespace

NodelistUpdate update_nodelist(const Settings& settings, int day, const RunEnvironment& env) {
  const PathParts parts = split_path(settings.nodelist);
  Chain chain{settings, env, parts.drive + parts.directory, {}, {}};
  chain.update.day = day;
  if (settings.nodediff_word.empty()) {
    return chain.update;
  }
  platform::InputFailure failure;
  if (!env.list_directory(chain.directory, chain.entries, failure)) {
    report_unread(chain, message::cannot_be_read(chain.directory), failure.reason);
    return chain.update;
  }
  // The list as it is on disk; one that is not there is the scan's to
  // report.
  const platform::DirEntry* located_entry =
      entry_named(chain.entries, dated_nodelist_path({"", "", parts.base_name, ""}, day));
  if (located_entry == nullptr) {
    return chain.update;
  }
  std::string list_name = located_entry->name;
  const std::string list_word = nodelist_candidate_word(parts.base_name);
  unpack_zipped_diffs(chain, list_word);

  FoundDiffs found = read_found_diffs(chain, list_word, Reporting::all);
  // The chain ends where no diff applies, or where one fails (reported).
  bool broken_off = false;
  while (!found.candidates.empty()) {
    std::string line;
    if (read_line_one(chain, list_name, line, Reporting::none) != FirstLineRead::found) {
      broken_off = true;
      break;
    }
    NodediffFile diff;
    if (!take_fitting_diff(line, found, diff)) {
      break;
    }
    const std::string new_name = next_list_name(list_name, diff.day);
    const platform::DirEntry* made = made_already(chain, new_name, diff);
    std::string made_name;
    if (made != nullptr) {
      list_name = made->name;
    } else {
      const Applied applied = apply_one(chain, diff, list_name, new_name, made_name);
      if (applied == Applied::failed) {
        broken_off = true;
        break;
      }
      list_name = applied == Applied::written ? new_name : made_name;
      note_written(chain, list_name);
    }
    chain.update.day = diff.day;
  }
  // Where the chain ended because no diff applied, the later diffs left
  // fit no list here.
  if (!broken_off) {
    for (const NodediffFile& diff : found.diffs) {
      found.without_line_one.push_back({diff, true});
    }
    const std::string report =
        unapplied_report(chain, found.without_line_one, list_name, chain.update.day);
    if (!report.empty()) {
      chain.env.console.err(report);
      chain.update.diff_misfit = true;
    }
  }
  return chain.update;
}

NodelistUpdatePlan plan_nodelist_update(const Settings& settings, int day,
                                        const RunEnvironment& env) {
  NodelistUpdatePlan plan;
  const PathParts parts = split_path(settings.nodelist);
  Chain chain{settings, env, parts.drive + parts.directory, {}, {}};
  plan.day = day;
  plan.list_on_disk = dated_nodelist_path(parts, day);
  if (settings.nodediff_word.empty()) {
    return plan;
  }
  platform::InputFailure failure;
  if (!env.list_directory(chain.directory, chain.entries, failure)) {
    plan.stopped = message::cannot_be_read(chain.directory) + message::reason(failure.reason);
    return plan;
  }
  const platform::DirEntry* located_entry =
      entry_named(chain.entries, dated_nodelist_path({"", "", parts.base_name, ""}, day));
  if (located_entry == nullptr) {
    plan.stopped = message::check::list_not_there_yet;
    return plan;
  }
  std::string list_name = located_entry->name;
  plan.list_on_disk = path_of(chain, list_name);
  const std::string list_word = nodelist_candidate_word(parts.base_name);
  for (const platform::DirEntry& entry : chain.entries) {
    if (zip_archive_digits(entry.name) < 0 ||
        !contains_lowercased(entry.name, settings.nodediff_word) ||
        is_nodelist_candidate_name(entry.name, list_word)) {
      continue;
    }
    const std::string path = path_of(chain, entry.name);
    const ArchiveDay given =
        read_archive_day(path, split_path(entry.name).base_name, zip_archive_digits(entry.name));
    if (given.day < 0) {
      plan.unreadable_archives.emplace_back(path, given.reason);
      continue;
    }
    const platform::DirEntry* plain =
        entry_named(chain.entries, next_list_name(entry.name, given.day));
    if (plain == nullptr || plain->write_year < entry.write_year) {
      plan.zipped_diffs.push_back(path);
    }
  }
  std::sort(plan.zipped_diffs.begin(), plan.zipped_diffs.end());

  FoundDiffs found = read_found_diffs(chain, list_word, Reporting::none);
  std::string line;
  bool line_known = read_line_one(chain, list_name, line, Reporting::none) == FirstLineRead::found;
  // The list the chain has reached, when it is made here and not on disk.
  std::string made_bytes;
  bool made_here = false;
  bool broken_off = false;
  while (!found.candidates.empty()) {
    if (!line_known) {
      broken_off = true;
      break;
    }
    NodediffFile diff;
    if (!take_fitting_diff(line, found, diff)) {
      break;
    }
    const std::string new_name = next_list_name(list_name, diff.day);
    const platform::DirEntry* made = made_already(chain, new_name, diff);
    NodediffStep step{path_of(chain, diff.name), path_of(chain, list_name), "", false};
    if (made != nullptr) {
      step.made = path_of(chain, made->name);
      step.made_already = true;
      plan.list_on_disk = step.made;
      list_name = made->name;
      made_here = false;
      line_known = read_line_one(chain, list_name, line, Reporting::none) == FirstLineRead::found;
    } else {
      step.made = path_of(chain, new_name);
      std::string reason;
      std::string result;
      if (!make_in_memory(chain, diff.name, list_name, made_here ? &made_bytes : nullptr, result,
                          reason)) {
        // The run stops at a diff that does not fit and converts the list
        // it had.
        plan.diff_misfit = true;
        plan.stopped =
            message::nodediff_does_not_fit(step.diff, step.list) + message::reason(reason);
        plan.steps.push_back(step);
        broken_off = true;
        break;
      }
      made_bytes = std::move(result);
      made_here = true;
      MemorySource source{made_bytes};
      line_known = read_first_line(source, line) == FirstLineRead::found;
      list_name = new_name;
    }
    plan.steps.push_back(step);
    plan.day = diff.day;
  }
  // As the run does, the later diffs left where no diff applied.
  if (!broken_off) {
    for (const NodediffFile& diff : found.diffs) {
      found.without_line_one.push_back({diff, true});
    }
    const std::string report = unapplied_report(chain, found.without_line_one, list_name, plan.day);
    if (!report.empty()) {
      plan.stopped += report;
      plan.later_diffs_fit_no_list = true;
    }
  }
  return plan;
}
