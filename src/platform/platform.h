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

// Why an input could not be opened or read, or a directory not listed:
// the text of the line that says so after the failure's message. It is
// the system's own error text, or the program's own for what the program
// refuses itself (a device, a pipe, a socket).
struct InputFailure {
  bool missing = false;  // nothing exists under that name
  std::string reason;
};

// Lists every entry of `directory` (a path that ends in a separator, or a
// drive such as "c:"). Returns false when the directory cannot be listed,
// with the reason in `failure`; an empty text names no directory and
// cannot be listed either.
// On POSIX a directory that does not exist as written is looked up without
// regard to letter case.
bool list_directory(const std::string& directory, std::vector<DirEntry>& entries,
                    InputFailure& failure);

// Whether a new file can be made in `directory` (as find_lock_directory
// names it), as far as the system tells without making one: false, with
// the system's text in `reason`, when not. On Windows, which tells only by
// trying, a folder that is there.
bool directory_is_writable(const std::string& directory, std::string& reason);

// Whether paths are handed to the system as bytes of the ANSI code page
// (Windows), so that a path saved in UTF-8 names another file there.
bool paths_in_ansi_code_page();

// The current year of the local clock.
int current_local_year();

// Opens a file for binary reading; nullptr when it cannot be opened, with
// the reason in `failure`.
// Anything that is neither a regular file nor a directory (a named pipe,
// a device, a socket) cannot be opened, and the opening never waits, so
// no such path makes a run hang. A directory opens where the system
// allows it, and its reading then fails.
// On POSIX a path that does not exist as written is looked up without
// regard to letter case.
std::FILE* open_for_reading(const std::string& path, InputFailure& failure);

// A file opened for reading, closed when it goes.
struct InputFile {
  std::FILE* handle = nullptr;

  InputFile() = default;
  explicit InputFile(std::FILE* opened) : handle(opened) {}
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() {
    if (handle != nullptr) {
      std::fclose(handle);
    }
  }
};

// Reads up to `size` bytes of `file` into `into` and sets `got` to their
// number, which is below `size` only at the end of the file or when the
// reading failed. Returns false when it failed, with the system's text in
// `reason`.
bool read_bytes(std::FILE* file, char* into, std::size_t size, std::size_t& got,
                std::string& reason);

// How the bytes written into a file reach it, chosen when the file is
// begun.
enum class WriteMode {
  text,   // each line feed becomes the platform's text line end (node lines)
  exact,  // byte for byte, as a nodelist that carries its own line ends
};

// What a file written in place of `path` does with a symbolic link at
// that name.
enum class LinkAtName {
  followed,  // the link stays, its target gets the new content (output files)
  replaced,  // the new file takes the link's place, its target stays as it was
};

// A temporary file beside an output file, open for writing, which is to
// take that file's place.
struct TemporaryFile {
  std::string target;                // the file it replaces, as the platform found it
  std::string name;                  // the temporary file's own name
  std::intptr_t handle = -1;         // the platform's handle of the open file
  std::string failure;               // the system's text for the last operation on it that failed
  std::uint64_t written = 0;         // bytes written into it so far
  WriteMode mode = WriteMode::text;  // how its bytes reach the disk
  LinkAtName link = LinkAtName::followed;
};

// The lock a run holds on the directory of its output files while it
// replaces them, so that two runs never write into one directory at the
// same time. It is the system's own advisory lock, which ends with the
// process that holds it, however that process ends.
struct DirectoryLock {
  std::string directory;      // the directory, spelt alike for every path into it
  std::intptr_t handle = -1;  // the platform's handle of the held lock
  std::string failure;        // the system's text for the last operation on it that failed
  LinkAtName link = LinkAtName::followed;  // as for the files written into it
  long holder = 0;  // the process that held it too long, where the system tells; else 0
};

enum class LockResult {
  taken,
  busy,    // another process held it for as long as was waited
  failed,  // the system refused it for another reason
};

// The operations that replace an output file, each of which can fail; the
// order they run in and the clean-up after a failure belong to the caller
// (output/output_file.h, output/output_locks.h). Each is one call of the
// system, or a few, so that the system's answer is known right where it is
// given: a failed operation leaves the system's text in the `failure` of
// its file or lock. The program uses the platform's own; tests put failing
// or recording ones in their place.
//
// Every temporary file the platform's own operations create is known to
// the process until it takes its target's place or is removed: a run
// stopped by a signal removes those that are left (prepare_process).
struct FileSystem {
  // Finds the directory whose lock guards replacing `path`: the one that
  // holds the file a write to `path` replaces (by the lock's `link`), named
  // alike for every path into it. False when it cannot be found.
  std::function<bool(const std::string& path, DirectoryLock& lock)> find_lock_directory;
  // Takes the lock of the directory found, waiting up to `wait_seconds`
  // while another process holds it.
  std::function<LockResult(DirectoryLock& lock, int wait_seconds)> lock_directory;
  // Removes the temporary files that runs which ended without cleaning up
  // (killed, or the power gone) left in the locked directory: no live run
  // has one there while the lock is held. Only names of exactly the
  // temporary files' pattern are removed, never an operator's own file.
  std::function<void(const DirectoryLock& lock)> remove_stale_temporaries;
  // Gives the lock up.
  std::function<void(DirectoryLock& lock)> unlock_directory;
  // Creates a new, empty file beside `path` (by the file's `link`) under a
  // name no other file has, of the one pattern remove_stale_temporaries
  // knows, carrying over what the platform keeps of an existing file
  // (owner, permission bits, attributes) where the file system can hold
  // it. Fails, leaving nothing behind, when the file at `path` may not be
  // replaced.
  std::function<bool(const std::string& path, TemporaryFile& file)> create_beside;
  // Writes all of `bytes` at once; in the file's text mode each line feed
  // becomes the platform's text line end, in its exact mode every byte is
  // written as it is.
  std::function<bool(TemporaryFile& file, std::string_view bytes)> write;
  // Makes what was written reach the disk.
  std::function<bool(TemporaryFile& file)> flush_to_disk;
  // Closes the file; its handle is gone afterwards even when this fails.
  std::function<bool(TemporaryFile& file)> close;
  // Gives the closed file the target's name, replacing the target.
  std::function<bool(TemporaryFile& file)> rename_over_target;
  // Makes the rename reach the disk with the directory that holds the
  // target, where the platform needs that done apart from the rename. The
  // file has taken its place by then, whatever this gives; false when the
  // directory could not be flushed.
  std::function<bool(TemporaryFile& file)> flush_directory;
  // Removes the closed file.
  std::function<bool(const TemporaryFile& file)> remove;
};

// The platform's own file operations.
FileSystem real_file_system();

// Readies the process before the run: on POSIX, a write past the file
// size limit (ulimit -f) fails like any other write instead of ending the
// process by a signal, so that the failure is reported and no temporary
// file is left behind. A run stopped from outside (SIGTERM, SIGINT or
// SIGHUP on POSIX; Ctrl-C, Ctrl-Break or the console closed on Windows)
// removes its temporary files, keeps the earlier output files, and then
// ends as the platform ends a program stopped that way. A signal that was
// ignored when the process started (nohup) stays ignored.
void prepare_process();

// Runs `work` with the stops from outside (see prepare_process) held back:
// one that arrives meanwhile takes effect right after it. So no stop falls
// between the commits of files that belong together, such as the node-line
// file and the routing file of one run.
void hold_stops_during(const std::function<void()>& work);

// Ends the process at once with `status`, from wherever the run is: the
// temporary files that are left are removed (the earlier output files
// stay), and what was printed reaches the console. For a run that cannot
// go on at all, such as one without memory.
[[noreturn]] void end_process_now(int status);

// The console. Line feeds become the platform's text line ends.
void write_stdout(std::string_view text);
void write_stderr(std::string_view text);

}  // namespace platform
