// The platform layer: everything Nodemill needs from the operating system,
// behind one small interface. One implementation file per platform
// (platform_posix.cpp, platform_win32.cpp); no other module includes a
// system header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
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

// A temporary file beside an output file, open for writing, which is to
// take that file's place.
struct TemporaryFile {
  std::string target;         // the file it replaces, as the platform found it
  std::string name;           // the temporary file's own name
  std::intptr_t handle = -1;  // the platform's handle of the open file
  std::uint64_t written = 0;  // bytes written into it so far
};

// The operations that replace an output file, each of which can fail; the
// order they run in and the clean-up after a failure belong to the caller
// (output/output_file.h). Each is one call of the system, or a few, so
// that the system's answer is known right where it is given. The program
// uses the platform's own; tests put failing or recording ones in their
// place.
struct FileSystem {
  // Creates a new, empty file beside `path` under a name no other file has,
  // carrying over what the platform keeps of an existing file (owner,
  // permission bits, attributes). Fails, leaving nothing behind, when the
  // file at `path` may not be replaced.
  std::function<bool(const std::string& path, TemporaryFile& file)> create_beside;
  // Writes all of `bytes` at once; each line feed becomes the platform's
  // text line end.
  std::function<bool(TemporaryFile& file, std::string_view bytes)> write;
  // Makes what was written reach the disk.
  std::function<bool(TemporaryFile& file)> flush_to_disk;
  // Closes the file; its handle is gone afterwards even when this fails.
  std::function<bool(TemporaryFile& file)> close;
  // Gives the closed file the target's name, replacing the target.
  std::function<bool(const TemporaryFile& file)> rename_over_target;
  // Makes the rename reach the disk with the directory that holds the
  // target, where the platform needs that done apart from the rename.
  // Only tried: the file has taken its place by then, whatever this gives.
  std::function<void(const TemporaryFile& file)> flush_directory;
  // Removes the closed file.
  std::function<bool(const TemporaryFile& file)> remove;
};

// The platform's own file operations.
FileSystem real_file_system();

// Readies the process before the run: on POSIX, a write past the file
// size limit (ulimit -f) fails like any other write instead of ending the
// process by a signal, so that the failure is reported and no temporary
// file is left behind.
void prepare_process();

// The console. Line feeds become the platform's text line ends.
void write_stdout(std::string_view text);
void write_stderr(std::string_view text);

}  // namespace platform
