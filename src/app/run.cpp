#include "app/run.h"

#include "config/settings.h"
#include "nodelist/entry_relay.h"
#include "output/binkp_node_lines.h"
#include "output/host_extraction.h"
#include "output/line_file.h"
#include "output/mailer_listing.h"
#include "output/output_lines.h"
#include "text/messages.h"

void print_usage(const Console& console) {
  console.out(message::usage);
}

std::string statistic_text(const RunCounters& c) {
  return message::statistic(c.total_entries, c.flagged_entries, c.node_lines,
                            c.flagged_entries - c.node_lines);
}

int run_nodemill(const std::vector<std::string>& arguments, const RunEnvironment& env) {
  const Console& console = env.console;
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

  const std::string nodelist =
      locate_nodelist(settings.nodelist, env.current_year, env.list_directory);
  if (nodelist.empty()) {
    console.out(message::no_nodelist_found);
    return exit_no_nodelist;
  }

  // Each flagged entry goes into the lines of the output files as soon as
  // it is read, and each line into its file, so neither the entries nor
  // the lines of a large nodelist are ever all held: the node lines unless
  // the binkd configuration is listed instead, the route lines when the
  // routing file is written. The listing reports only the entry counts,
  // which are complete when it runs.
  OutputLines output;
  output.domainname = settings.domainname;
  output.nodes.wanted = settings.work_binkdconf != 1;
  output.routes.wanted = settings.work_itrack == 1;
  // The temporary files are made once the nodelist is open. One that
  // cannot be made, like a write that fails later, is reported only in
  // its file's turn after the scan.
  const auto begin_files = [&output, &settings, &env](std::size_t) {
    if (output.nodes.wanted) {
      begin_output_file(output.nodes.file, env.files, settings.binkdout);
    }
    if (output.routes.wanted) {
      begin_output_file(output.routes.file, env.files, settings.itrackroutingfile);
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
  binkp_hosts.rules.star_for_missing_address = settings.work_binkd_star == 1;
  const auto collect = [&binkp_hosts](const FlaggedEntry& entry) {
    collect_binkp_hosts(entry.address, entry.line, binkp_hosts);
  };
  using EntryKeeper = FunctionRef<void(const FlaggedEntry&)>;
  const EntryKeeper keep =
      settings.work_binkp_hosts == 1 ? EntryKeeper(collect) : EntryKeeper(extract);
  // The entries are worked on beside the scan, which goes on reading
  // meanwhile; once the relay is finished, all of them are in the lines
  // and the collection.
  EntryRelay relay;
  start_entry_relay(relay, keep);
  const auto relay_each = [&relay](const FlaggedEntry& entry) { relay_entry(relay, entry); };
  const EntrySink sink{begin_files, relay_each};
  ScanCounts counts;
  const ScanResult scan =
      scan_nodelist(nodelist, settings.default_zone, flags, sink, counts, console);
  finish_entry_relay(relay);
  if (scan == ScanResult::cannot_open) {
    return exit_no_nodelist;
  }
  // After a read error the entries are incomplete: no output file is
  // replaced by them, so the files of the last complete run stay. Their
  // lines are still counted for the statistic.
  const bool write_files = scan == ScanResult::complete;
  if (!write_files) {
    abandon_output_file(output.nodes.file);
    abandon_output_file(output.routes.file);
  }
  write_binkp_node_lines(binkp_hosts, output);
  bool all_done = write_files;

  if (settings.work_binkdconf == 1) {
    all_done = list_mailer_config(settings, counts, console) && all_done;
  } else if (write_files) {
    all_done = finish_line_file(settings.binkdout, output.nodes.file, console) && all_done;
  }
  if (settings.work_itrack == 1 && write_files) {
    all_done =
        finish_line_file(settings.itrackroutingfile, output.routes.file, console) && all_done;
  }

  const RunCounters counters{counts.total_entries, counts.flagged_entries, output.nodes.lines,
                             output.routes.lines};
  console.out(statistic_text(counters));
  return all_done ? exit_complete : exit_incomplete;
}
