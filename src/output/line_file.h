// Writing the text of an output file, replacing the file as a whole: a
// reader such as binkd never sees a half-written file.
#pragma once

#include <string>

#include "platform/platform.h"
#include "text/console.h"

// Prints "erstelle Datei: PATH", then replaces the file with the text,
// through the given file operations. When the file cannot be written
// completely it keeps its earlier content, the failure is reported on
// standard error, and false is returned.
bool write_text_file(const std::string& path, const std::string& text, const Console& console,
                     const platform::FileSystem& files);
