// Nodemill --check CONFIG: reads the configuration as a run would and tells
// how it was read, line by line; then the settings in effect, the nodelist
// a run would convert now (the archives it would unpack and the diffs it
// would apply first), whether that list's check value holds, and the
// output files and whether they can be written. It writes nothing, takes
// no lock, and unpacks and applies nothing. Everything goes to standard
// output but the failure to read the configuration, which is reported as
// a run reports it.
#pragma once

#include <string>

#include "app/run.h"

// Returns what a run would end with: 0 when it would convert a list and
// write its files, 1 for a configuration that cannot be read, 5 for no
// list, a damaged one or an archive or diff that does not serve, 2 for an
// output file that cannot be written.
int check_configuration(const std::string& config_path, const RunEnvironment& env);
