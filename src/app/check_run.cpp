/*
 * Works out what a conversion run would do with a configuration, prints it, and turns the findings
 * into an exit status. Loading the settings comes first, because everything later depends on them;
 * the nodelist part and then the outputs part print their own findings and raise flags in one
 * shared Verdict. A raised flag is never lowered, so problems add up and the status is chosen once
 * at the end. The list itself is read from disk only when no planned unpacking or diff would still
 * have to make it.
 */
#include "app/check_run.h"

#include <cstdio>
#include <vector>

#include "app/nodelist_choice.h"
#include "app/nodelist_update.h"
#include "config/config_report.h"
#include "config/settings.h"
#include "nodelist/nodelist_check.h"
#include "text/messages.h"
#include "text/text_reader.h"

namespace {

namespace check = message::check;

// The outcome of the check so far: the worst status a run would end with.
struct Verdict {
  bool no_list = false;
  bool damaged = false;  // also an unreadable archive or a diff that does not fit
  // Also raised when the binkd configuration to be listed cannot be opened, not just for output
  // paths.
  bool output_blocked = false;
  std::string converted;  // the list a run would convert
};

// The check value of the file at `path`, read once, as the scan reads it.
void check_list_on_disk(const std::string& path, const Settings& settings, const Console& console,
                        Verdict& verdict) {
  platform::InputFailure failure;
  const platform::InputFile file(platform::open_for_reading(path, failure));
  if (file.handle == nullptr) {
    console.out(check::list_unreadable(path, failure.reason));
    // A file that cannot be opened counts as no list, while one that fails during reading counts
    // as damaged. Both end in the same exit status but with different closing lines.
    verdict.no_list = true;
    return;
  }
  NodelistCheck value;
  std::vector<char> block(text_read_size);
  std::size_t got = 0;
  std::string reason;
  bool read = true;
  // A full block means more may follow, a short one ends the file. A file of exactly two blocks
  // therefore takes a third read that gets 0 bytes.
  do {
    read = platform::read_bytes(file.handle, block.data(), block.size(), got, reason);
    check_nodelist_bytes(value, std::string_view(block.data(), got));
  } while (read && got == block.size());
  if (!read) {
    console.out(check::list_unreadable(path, reason));
    verdict.damaged = true;
    return;
  }
  const NodelistCheckOutcome outcome = nodelist_check_outcome(value);
  if (!outcome.has_header) {
    console.out(check::no_check_value(path));
    console.out(check::indented(message::reason(missing_value_reason(outcome.missing))));
    if (settings.verify_check_value) {
      console.out(check::value_wrong_refused);
      verdict.damaged = true;
    } else {
      // With verification off, a missing or wrong value is printed but leaves the verdict
      // untouched.
      console.out(check::value_wrong_ignored);
    }
  } else if (check_value_holds(outcome)) {
    console.out(check::value_holds(path, outcome.expected));
  } else {
    console.out(check::value_wrong(path, outcome.expected, outcome.computed));
    if (settings.verify_check_value) {
      console.out(check::value_wrong_refused);
      verdict.damaged = true;
    } else {
      console.out(check::value_wrong_ignored);
    }
  }
}

// The nodelist part: what a run would find, unpack, apply and convert.
void check_nodelist(const Settings& settings, const RunEnvironment& env, Verdict& verdict) {
  const Console& console = env.console;
  console.out(check::nodelist_heading);
  const LocatedNodelist located =
      locate_nodelist(settings.nodelist, env.current_year, env.list_directory);
  const NodelistPlan plan = plan_nodelist(settings, located);
  for (const auto& [path, why] : plan.unreadable_archives) {
    console.out(check::unreadable_archive(path, why));
    // One unreadable archive is enough for exit_no_usable_nodelist, even when a usable list is
    // found below.
    verdict.damaged = true;
  }
  if (!plan.found) {
    console.out(check::none_found(plan.reason));
    verdict.no_list = true;
    return;
  }
  // The first archive is the one to be unpacked, shown with its target; those after it are shown
  // as alternatives.
  for (std::size_t i = 0; i < plan.archives.size(); ++i) {
    console.out(i == 0 ? check::would_unpack(plan.archives[i], plan.unpacked_into[i])
                       : check::else_unpack(plan.archives[i]));
  }
  const NodelistUpdatePlan update = plan_nodelist_update(settings, plan.day, env);
  for (const auto& [path, why] : update.unreadable_archives) {
    console.out(check::unreadable_archive(path, why));
    verdict.damaged = true;
  }
  for (const std::string& archive : update.zipped_diffs) {
    console.out(check::would_unpack_diff(archive));
  }
  if (!update.steps.empty()) {
    console.out(check::diffs_heading);
  }
  for (const NodediffStep& step : update.steps) {
    console.out(step.made_already ? check::diff_step_done(step.diff, step.made)
                                  : check::diff_step(step.diff, step.list, step.made));
  }
  if (!update.stopped.empty()) {
    console.out(check::indented(update.stopped));
  } else if (!settings.nodediff_word.empty() && update.steps.empty()) {
    console.out(check::no_diff_applies);
  }
  verdict.damaged = verdict.damaged || update.diff_misfit || update.later_diffs_fit_no_list;
  // The day comes from the update plan, since plan.day was just the starting point for the diffs.
  const std::string nodelist = dated_nodelist_path(split_path(settings.nodelist), update.day);
  console.out(check::would_convert(nodelist));
  verdict.converted = nodelist;
  // The steps that give the list converted; a diff that does not fit
  // gives none.
  const std::size_t made_by = update.steps.size() - (update.diff_misfit ? 1 : 0);
  const bool still_to_make =
      made_by > 0 ? !update.steps[made_by - 1].made_already : !plan.archives.empty();
  if (still_to_make) {
    console.out(check::made_later_unchecked(nodelist));
  } else {
    check_list_on_disk(nodelist, settings, console, verdict);
  }
}

// One output file: its folder is there and a file can be made in it.
void check_output(std::string_view keyword, const std::string& path, const RunEnvironment& env,
                  Verdict& verdict) {
  if (path.empty()) {
    env.console.out(check::output_unset(keyword));
    verdict.output_blocked = true;
    return;
  }
  platform::DirectoryLock lock;
  std::string reason;
  // Success returns from the inner branch, so the code after the chain runs only on failure, with
  // the reason set by whichever test failed.
  if (!env.files.find_lock_directory(path, lock)) {
    reason = lock.failure;
  } else if (platform::directory_is_writable(lock.directory, reason)) {
    const PathParts parts = split_path(path);
    const std::string directory = parts.drive + parts.directory;
    // A bare file name has no folder part, so the current directory is shown as a dot.
    env.console.out(check::output_ready(keyword, path, directory.empty() ? "." : directory));
    return;
  }
  env.console.out(check::output_blocked(keyword, path, reason));
  verdict.output_blocked = true;
}

void check_outputs(const Settings& settings, const RunEnvironment& env, Verdict& verdict) {
  env.console.out(check::outputs_heading);
  // In this mode binkdconf is opened for reading and binkdout is not checked at all.
  if (settings.work_binkdconf == 1) {
    platform::InputFailure failure;
    const platform::InputFile file(platform::open_for_reading(settings.binkdconf, failure));
    if (file.handle == nullptr) {
      env.console.out(check::listing_unreadable(settings.binkdconf, failure.reason));
      verdict.output_blocked = true;
    } else {
      env.console.out(check::listing_read(settings.binkdconf));
    }
  } else {
    check_output("binkdout", settings.binkdout, env, verdict);
  }
  if (settings.work_itrack == 1) {
    check_output("itrackroutingfile", settings.itrackroutingfile, env, verdict);
  } else {
    env.console.out(check::no_routing_file);
  }
}

}  // namespace

int check_configuration(const std::string& config_path, const RunEnvironment& env) {
  const Console& console = env.console;
  ConfigReport report;
  // Must be set before loading, because the report's lines are made while load_settings runs and
  // calls watch.
  report.ansi_code_page = platform::paths_in_ansi_code_page();
  const auto watch = [&report](const ConfigLineRead& line) { report_config_line(report, line); };
  Settings settings;
  FlagList flags;
  const LoadResult loaded = load_settings(config_path, settings, flags, console, watch);
  if (loaded == LoadResult::cannot_open) {
    return exit_usage;
  }
  console.out(check::heading(config_path));
  console.out(report.text);
  // A read error still shows the lines reported up to then, unlike a file that could not be
  // opened.
  if (loaded == LoadResult::read_error) {
    return exit_usage;
  }
  console.out(settings_in_effect(settings, flags));
  Verdict verdict;
  check_nodelist(settings, env, verdict);
  check_outputs(settings, env, verdict);
  // List problems outrank blocked outputs, and a missing list outranks a damaged one: with all
  // three flags raised, just the missing list is named here.
  if (verdict.no_list || verdict.damaged) {
    console.out(verdict.no_list ? check::verdict_no_list : check::verdict_damaged);
    return exit_no_usable_nodelist;
  }
  if (verdict.output_blocked) {
    console.out(check::verdict_outputs);
    return exit_incomplete;
  }
  console.out(check::verdict_converts(verdict.converted));
  return exit_complete;
}
