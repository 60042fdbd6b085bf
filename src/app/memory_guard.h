// A run that runs out of memory ends in order: its message on standard
// error, its temporary files removed as it unwinds (every output file not
// committed is abandoned), the earlier output files kept, exit status 2,
// and what it printed before still reaches the console.
#pragma once

#include <string>
#include <vector>

#include "app/run.h"

// Runs Nodemill as run_nodemill does; when memory runs out, prints
// "FEHLER: nicht genug Speicher" and returns exit_incomplete.
int run_nodemill_within_memory(const std::vector<std::string>& arguments,
                               const RunEnvironment& env);
