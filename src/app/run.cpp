#include "app/run.h"

#include "config/settings.h"
#include "output/binkp_hosts.h"
#include "output/line_builders.h"
#include "output/line_file.h"
#include "output/mailer_listing.h"

void print_usage(const Console& console) {
  console.out(
      "Nutzung: Nodemill Config\n"
      "\n"
      "Nodemill scannt die in Config angegebene Nodeliste nach dem\n"
      "angegebenen Schluesselworten.\n"
      "geschrieben von:\n"
      "den Nodemill-Entwicklern\n"
      "Version 0.5.0 , 02.2014");
}

std::string statistic_text(const RunCounters& c) {
  return std::to_string(c.total_entries) + " - Eintraege gesamt \n" +
         std::to_string(c.flagged_entries) + " - Eintraege mit Flag(s)\n" +
         std::to_string(c.node_lines) + " - valide Eintraege mit Flag(s)\n" +
         std::to_string(c.flagged_entries - c.node_lines) + " - ungueltige Eintraege mit Flag(s)";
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
    console.out("Fehler, keine Nodeliste gefunden!");
    return exit_no_nodelist;
  }

  // Each flagged entry goes into the lines of the output files as soon as
  // it is read, so the entries of a large nodelist are never all held: the
  // node lines unless the binkd configuration is listed instead, the route
  // lines when the routing file is written. The listing reports only the
  // entry counters, which are complete when it runs.
  RunCounters counters;
  std::string node_text;
  std::string route_text;
  std::string* const node_target = settings.work_binkdconf == 1 ? nullptr : &node_text;
  std::string* const route_target = settings.work_itrack == 1 ? &route_text : nullptr;
  ExtractionScratch scratch;
  const EntrySink sink{[&](std::size_t nodelist_bytes) {
                         reserve_output_texts(nodelist_bytes, node_target, route_target);
                       },
                       [&](const FlaggedEntry& entry) {
                         add_output_lines(entry, settings.domainname, node_target, route_target,
                                          counters, scratch);
                       }};
  // The binkp host mode collects the entries per address instead (an entry
  // is the address, a blank and the nodelist line) and makes the lines once
  // all are in.
  BinkpHostCollection binkp_hosts;
  const EntrySink binkp_sink{sink.opened, [&binkp_hosts](const FlaggedEntry& entry) {
                               const std::size_t blank = entry.find(' ');
                               collect_binkp_hosts(std::string_view(entry).substr(0, blank),
                                                   std::string_view(entry).substr(blank + 1),
                                                   binkp_hosts);
                             }};
  const ScanResult scan =
      scan_nodelist(nodelist, settings, flags, settings.work_binkp_hosts == 1 ? binkp_sink : sink,
                    counters, console);
  if (scan == ScanResult::cannot_open) {
    return exit_no_nodelist;
  }
  hand_over_node_lines(
      binkp_hosts, [&](std::string_view address, std::string_view hosts, std::string_view comment) {
        add_found_lines(address, settings.domainname, hosts, comment, node_target, route_target,
                        counters);
      });
  // After a read error the entries are incomplete: no output file is
  // replaced by them, so the files of the last complete run stay.
  const bool write_files = scan == ScanResult::complete;
  bool all_done = write_files;

  if (settings.work_binkdconf == 1) {
    all_done = list_mailer_config(settings, counters, console) && all_done;
  } else if (write_files) {
    all_done = write_text_file(settings.binkdout, node_text, console, env.files) && all_done;
  }
  if (settings.work_itrack == 1 && write_files) {
    all_done =
        write_text_file(settings.itrackroutingfile, route_text, console, env.files) && all_done;
  }

  console.out(statistic_text(counters));
  return all_done ? exit_complete : exit_incomplete;
}
