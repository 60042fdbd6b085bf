// Writing a list of output lines to its file, replacing the file as a
// whole: a reader such as binkd never sees a half-written file.
#pragma once

#include <string>

#include "output/line_builders.h"
#include "platform/platform.h"
#include "text/console.h"

// Prints "erstelle Datei: PATH", then replaces the file with the lines.
// When the file cannot be written completely it keeps its earlier content,
// the failure is reported on standard error, and false is returned.
bool write_line_file(const std::string& path, const LineList& lines, const Console& console);

// The same for the lines already run together into one text, through the
// given file operations.
bool write_text_file(const std::string& path, const std::string& text, const Console& console,
                     const platform::FileSystem& files);
