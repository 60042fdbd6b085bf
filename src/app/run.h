// The run: configuration, nodelist locator, the nodediffs applied where
// wanted, scanner, then the node-line file (or the listing of the binkd
// configuration) and the routing file, and the closing statistic.
#pragma once

#include <string>
#include <vector>

#include "nodelist/locator.h"
#include "platform/platform.h"
#include "text/console.h"

// Exit statuses of a run.
enum ExitStatus : int {
  exit_complete = 0,            // everything was read and written, or --version or --help answered
  exit_usage = 1,               // wrong arguments or an unreadable configuration
  exit_incomplete = 2,          // a read error, or an output (an unpacked list included) that
                                // could not be written
  exit_no_usable_nodelist = 5,  // no nodelist found or opened; its check value missing or wrong
                                // (no file written); a nodediff that fits no list; an archive
                                // that cannot be read
};

// What a run counts, for its closing statistic.
struct RunCounters {
  int total_entries = 0;    // nodelist lines processed (comment lines excluded)
  int flagged_entries = 0;  // lines that carry at least one wanted flag
  int node_lines = 0;       // node lines built
};

// What a run needs from its surroundings.
struct RunEnvironment {
  Console console;
  DirectoryLister list_directory;
  int current_year = 0;
  // Where the output files are written: the real file system unless a
  // test gives another.
  platform::FileSystem files = platform::real_file_system();
};

// Prints the usage text.
void print_usage(const Console& console);

// The statistic that closes a complete run (no line feed after its last line).
std::string statistic_text(const RunCounters& counters);

// Runs Nodemill with the arguments after the program name and returns the
// exit status. The single argument --version or --help is answered on
// standard output, --check CONFIG checks the configuration instead of a
// run (app/check_run.h); any other single argument names the configuration.
int run_nodemill(const std::vector<std::string>& arguments, const RunEnvironment& env);
