// The turn of an output file at the end of a run: announced, then put in
// place of the earlier file as a whole, or reported as not written; a
// reader such as binkd never sees a half-written file.
#pragma once

#include <string>

#include "output/output_file.h"
#include "text/console.h"

// Prints "erstelle Datei: PATH", then commits the lines written into
// `file` (begun for `path`) in place of the earlier file. When the file
// could not be begun, a write into it failed, or the commit fails, the
// earlier file keeps its content, the failure is reported on standard
// error, followed by the system's reason where it gave one, and false is
// returned.
bool finish_line_file(const std::string& path, OutputFile& file, const Console& console);
