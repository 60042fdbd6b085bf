// Work done once: a run that is about to make a file in the nodelist's
// directory (a list or diff unpacked, a diff's result) looks again, once
// it holds the directory's lock, whether another run has made that file
// meanwhile, and then takes it as it is. Eight runs started at once so
// unpack or apply a week's file once, not eight times.
#pragma once

#include <string>

#include "app/run.h"

// The name, as it is on disk, of the file that `name` finds in the
// directory listed afresh (as the platform finds a file by its name), when
// it was written in `since_year` or later; empty when there is none, or
// the directory cannot be listed.
std::string made_meanwhile(const RunEnvironment& env, const std::string& directory,
                           const std::string& name, int since_year);
