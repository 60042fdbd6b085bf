#include "app/archive_unpacking.h"

#include <cstdio>
#include <string_view>

#include "app/made_meanwhile.h"
#include "nodelist/nodelist_check.h"
#include "nodelist/zip_archive.h"
#include "output/line_file.h"
#include "output/output_file.h"
#include "output/output_locks.h"
#include "text/messages.h"

namespace {

// An archive opened for reading, its container read; closed when it goes.
struct OpenArchive {
  platform::InputFile file;
  ArchiveSource source;
  ZipMember member;
};

bool open_archive(const std::string& path, OpenArchive& archive, std::string& reason) {
  platform::InputFailure failure;
  archive.file.handle = platform::open_for_reading(path, failure);
  if (archive.file.handle == nullptr) {
    reason = failure.reason;
    return false;
  }
  return archive_source_of_file(archive.file.handle, archive.source, reason) &&
         read_zip_archive(archive.source, archive.member, reason);
}

UnpackOutcome unreadable(const Console& console, const std::string& archive_path,
                         const std::string& reason) {
  report_unreadable_archive(console, archive_path, reason);
  return UnpackOutcome::archive_unreadable;
}

}  // namespace

ArchiveDay read_archive_day(const std::string& path, const std::string& base_name, int digits) {
  ArchiveDay given;
  OpenArchive archive;
  if (open_archive(path, archive, given.reason)) {
    // With digits 22, a member NODELIST.122 gives day 122; a negative day leaves `member_name`
    // empty.
    given.day = zip_candidate_day(archive.member, base_name, digits, given.reason);
    if (given.day >= 0) {
      given.member_name = archive.member.name;
    }
  }
  return given;
}

void report_unreadable_archive(const Console& console, const std::string& archive_path,
                               const std::string& reason) {
  console.err(message::archive_cannot_be_read(archive_path));
  console.err(message::reason(reason));
}

UnpackOutcome unpack_archive(const std::string& archive_path, const ArchiveDay& given,
                             const UnpackTarget& target, const RunEnvironment& env) {
  const Console& console = env.console;
  const std::string target_path = target.directory + target.name;
  // The list replaces whatever has its name in the folder, a symbolic link
  // too, so that nothing outside the folder is written through it.
  const platform::LinkAtName link = platform::LinkAtName::replaced;
  OutputLocks locks;
  if (!lock_output_directories(locks, env.files, {target_path}, output_lock_wait_seconds, console,
                               link)) {
    return UnpackOutcome::not_written;
  }
  // Another run may have unpacked it while this one waited for the lock.
  if (!made_meanwhile(env, target.directory, target.name, target.made_since_year).empty()) {
    return UnpackOutcome::made_meanwhile;
  }
  console.out(message::unpacking(archive_path));
  OpenArchive archive;
  std::string reason;
  if (!open_archive(archive_path, archive, reason)) {
    return unreadable(console, archive_path, reason);
  }
  // Replaced since it was first read: what it holds now was never checked.
  if (archive.member.name != given.member_name) {
    return unreadable(console, archive_path, std::string(message::zip_reason::changed_while_read));
  }
  OutputFile file;
  if (!begin_locked_output_file(file, locks, env.files, target_path, platform::WriteMode::exact,
                                link)) {
    commit_and_report_line_file(target_path, file, console);
    return UnpackOutcome::not_written;
  }
  NodelistCheck check;
  const auto write = [&file, &check, &target](std::string_view bytes) {
    if (target.check) {
      check_nodelist_bytes(check, bytes);
    }
    return append_to_output_file(file, bytes);
  };
  switch (unpack_zip_member(archive.source, archive.member, write, reason)) {
    case UnpackResult::archive_broken:
      abandon_output_file(file);
      return unreadable(console, archive_path, reason);
    case UnpackResult::sink_failed:
      // The failed write has abandoned the file; its turn reports why.
    case UnpackResult::unpacked:
      break;
  }
  // A damaged list never takes its place: it would hide a sound archive of
  // its day that arrives later.
  if (target.check && file.open) {
    const NodelistCheckOutcome outcome = nodelist_check_outcome(check);
    if (!outcome.has_header || !check_value_holds(outcome)) {
      abandon_output_file(file);
      return unreadable(console, archive_path,
                        outcome.has_header
                            ? message::zip_reason::list_check_value_wrong(
                                  archive.member.name, outcome.expected, outcome.computed)
                            : message::zip_reason::list_without_check_value(
                                  archive.member.name, missing_value_reason(outcome.missing)));
    }
  }
  return commit_and_report_line_file(target_path, file, console) ? UnpackOutcome::unpacked
                                                                 : UnpackOutcome::not_written;
}
