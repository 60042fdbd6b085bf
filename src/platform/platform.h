// The platform layer: everything Nodemill needs from the operating system,
// behind one small interface. One implementation file per platform
// (platform_posix.cpp, platform_win32.cpp); no other module includes a
// system header.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One entry of a directory listing: files, sub-directories, hidden and
// system entries alike.
struct DirEntry {
  std::string name;
  int write_year = 0;  // year of the last write, in local time
};

// Lists every entry of `directory` (a path that ends in a separator, or a
// drive such as "c:"). Returns false when the directory cannot be listed;
// an empty text names no directory and cannot be listed either.
// On POSIX a directory that does not exist as written is looked up without
// regard to letter case.
bool list_directory(const std::string& directory, std::vector<DirEntry>& entries);

// The current year of the local clock.
int current_local_year();

// Opens a file for binary reading; nullptr when it cannot be opened.
// Anything that is neither a regular file nor a directory (a named pipe,
// a device, a socket) cannot be opened, and the opening never waits, so
// no such path makes a run hang. A directory opens where the system
// allows it, and its reading then fails.
// On POSIX a path that does not exist as written is looked up without
// regard to letter case.
std::FILE* open_for_reading(const std::string& path);

// Replaces the file at `path` as a whole with `content`, whose line feeds
// become the platform's text line ends. The content goes to a temporary
// file in the same directory first, which then takes the place of the old
// file; on any failure the old file stays as it was and false is returned.
bool replace_file(const std::string& path, const std::string& content);

// The console. Line feeds become the platform's text line ends.
void write_stdout(std::string_view text);
void write_stderr(std::string_view text);

}  // namespace platform
