#include "app/run.h"

#include <vector>

#include "app/check_run.h"
#include "app/nodelist_choice.h"
#include "app/nodelist_update.h"
#include "config/settings.h"
#include "output/binkp_node_lines.h"
#include "output/host_extraction.h"
#include "output/line_file.h"
#include "output/mailer_listing.h"
#include "output/output_lines.h"
#include "output/output_locks.h"
#include "text/messages.h"

void print_usage(const Console& console) {
  console.out(message::usage);
}

std::string statistic_text(const RunCounters& counters) {
  return message::statistic(counters.total_entries, counters.flagged_entries, counters.node_lines,
                            counters.flagged_entries - counters.node_lines);
}

int run_nodemill(const std::vector<std::string>& arguments, const RunEnvironment& env) {
  const Console& console = env.console;
  // The two options answer and end the run, --check CONFIG checks instead
  // of running; every other single argument is the configuration's path,
  // even one that begins with a dash.
  if (arguments.size() == 1 && arguments[0] == "--version") {
    console.out(message::version);
    return exit_complete;
  }
  if (arguments.size() == 1 && arguments[0] == "--help") {
    print_usage(console);
    console.out(message::help_options);
    return exit_complete;
  }
  if (arguments.size() == 2 && arguments[0] == "--check") {
    return check_configuration(arguments[1], env);
  }
  if (arguments.size() != 1) {
    print_usage(console);
    return exit_usage;
  }
  Settings settings;
  FlagList flags;
  if (load_settings(arguments[0], settings, flags, console) != LoadResult::loaded) {
    print_usage(console);
    return exit_usage;
  }

  const LocatedNodelist located =
      locate_nodelist(settings.nodelist, env.current_year, env.list_directory);
  // The newest day among the plain copies and the archives; an archive is
  // unpacked where that day's plain file is not there yet.
  const NodelistChoice choice = choose_nodelist(settings, located, env);
  if (!choice.found) {
    console.out(message::no_nodelist_found);
    console.err(message::reason(choice.reason));
    // When an archive's list could not be written, the failure is one of
    // writing, as any output file's, not a missing nodelist.
    return choice.write_failed ? exit_incomplete : exit_no_usable_nodelist;
  }
  // The nodediffs beside it bring it up to date first, when they are
  // wanted; the newest list made is then the one converted.
  const NodelistUpdate update = update_nodelist(settings, choice.day, env);
  const std::string nodelist = dated_nodelist_path(split_path(settings.nodelist), update.day);

  // Each flagged entry goes into the lines of the output files as soon as
  // it is read, and each line into its file, so neither the entries nor
  // the lines of a large nodelist are ever all held: the node lines unless
  // the binkd configuration is listed instead, the route lines when the
  // routing file is written. The listing reports only the entry counts,
  // which are complete when it runs.
  // The locks outlive the files, which are abandoned first on an early end.
  OutputLocks locks;
  bool locked = true;
  OutputLines output;
  output.domainname = settings.domainname;
  output.nodes.wanted = settings.work_binkdconf != 1;
  output.routes.wanted = settings.work_itrack == 1;
  // The temporary files are made once the nodelist is open, under the
  // locks of their directories, which are waited for while another run
  // holds them. One that cannot be made, like a write that fails later, is
  // reported only in its file's turn after the scan; a lock that another
  // run held too long, at once, and then no file has a turn.
  const auto begin_files = [&output, &settings, &env, &locks, &locked]() {
    std::vector<std::string> paths;
    if (output.nodes.wanted) {
      paths.push_back(settings.binkdout);
    }
    if (output.routes.wanted) {
      paths.push_back(settings.itrackroutingfile);
    }
    locked =
        lock_output_directories(locks, env.files, paths, output_lock_wait_seconds, env.console);
    if (!locked) {
      return;
    }
    if (output.nodes.wanted) {
      begin_locked_output_file(output.nodes.file, locks, env.files, settings.binkdout);
    }
    if (output.routes.wanted) {
      begin_locked_output_file(output.routes.file, locks, env.files, settings.itrackroutingfile);
    }
  };
  const auto write_lines = [&output](std::string_view address, std::string_view host,
                                     std::string_view comment) {
    add_finding(output, address, host, comment);
  };
  EntryFields fields;
  const auto extract = [&fields, &write_lines](const FlaggedEntry& entry) {
    extract_hosts(entry, fields, write_lines);
  };
  // The binkp host mode collects the entries per address instead and makes
  // the lines once all are in.
  BinkpNodeLines binkp_hosts;
  binkp_hosts.rules.star_for_missing_address = settings.star_for_missing_address;
  const auto collect = [&binkp_hosts](const FlaggedEntry& entry) {
    collect_binkp_hosts(entry.address, entry.line, binkp_hosts);
  };
  using EntryKeeper = FunctionRef<void(const FlaggedEntry&)>;
  const EntryKeeper keep = settings.binkp_host_rules ? EntryKeeper(collect) : EntryKeeper(extract);
  const EntrySink sink{begin_files, keep};
  ScanCounts counts;
  const ValueCheck value_check = settings.verify_check_value ? ValueCheck::on : ValueCheck::off;
  const ScanResult scan =
      scan_nodelist(nodelist, settings.default_zone, flags, value_check, sink, counts, console);
  if (scan == ScanResult::cannot_open) {
    return exit_no_usable_nodelist;
  }
  // After a read error the entries are incomplete, and after a wrong check
  // value they come from a list cut short or damaged: no output file is
  // replaced by them, so the files of the last complete run stay. Their
  // lines are still counted for the statistic, and the listing is shown.
  // Nor is any file replaced when another run held the locks for longer
  // than was waited.
  const bool write_files = scan == ScanResult::complete && locked;
  if (!write_files) {
    abandon_output_file(output.nodes.file);
    abandon_output_file(output.routes.file);
  }
  write_binkp_node_lines(binkp_hosts, output);
  bool all_done = write_files;

  if (settings.work_binkdconf == 1) {
    all_done = list_mailer_config(settings, counts, console) && all_done;
  }
  // The node-line file and the routing file come from one run: both are
  // written whole before either takes its place, and a stop from outside
  // waits until both have.
  if (write_files) {
    std::vector<LineFile> files;
    if (settings.work_binkdconf != 1) {
      files.push_back({settings.binkdout, &output.nodes.file});
    }
    if (settings.work_itrack == 1) {
      files.push_back({settings.itrackroutingfile, &output.routes.file});
    }
    all_done = commit_and_report_line_files(files, console) && all_done;
  }

  const RunCounters counters{counts.total_entries, counts.flagged_entries, output.nodes.lines};
  console.out(statistic_text(counters));
  // A damaged nodelist, a diff that does not fit it, or an archive that
  // cannot be read, is told apart from every other failure.
  if (scan == ScanResult::check_value_wrong || scan == ScanResult::check_value_missing ||
      update.diff_misfit || choice.archive_unreadable || update.archive_unreadable) {
    return exit_no_usable_nodelist;
  }
  return all_done && !update.incomplete && !choice.write_failed ? exit_complete : exit_incomplete;
}
