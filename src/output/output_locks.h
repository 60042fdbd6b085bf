// The locks of the directories a run writes its output files into, held
// from before its first file is begun until after its last is committed.
// Two runs that write the same file so never write it at the same time,
// the later waiting for the earlier; and the node-line file and the
// routing file left after any number of runs come from one run.
//
// Every run that writes into a directory holds its lock meanwhile, so a
// temporary file found there under the lock belongs to no live run: it was
// left by one that was killed, and it is removed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "output/output_file.h"
#include "platform/platform.h"
#include "text/console.h"

// How long a run waits for another that writes the same files.
constexpr int output_lock_wait_seconds = 60;

struct OutputLocks {
  const platform::FileSystem* files = nullptr;
  std::vector<platform::DirectoryLock> held;  // in the order they were taken
  // The paths whose directory could not be locked for a reason of the
  // system (it does not exist, say), each with the system's text: those
  // files are not written.
  std::vector<std::pair<std::string, std::string>> refused;

  OutputLocks() = default;
  OutputLocks(const OutputLocks&) = delete;
  OutputLocks& operator=(const OutputLocks&) = delete;
  // The locks end with the run that holds them.
  ~OutputLocks();
};

// Locks the directory of each of `paths`, each directory once and in the
// order of their names, so that two runs which lock the same directories
// never each hold one that the other waits for; each is waited for up to
// `wait_seconds`, and cleared of the temporary files of dead runs once
// taken. A directory the system refuses to lock is noted in `refused`,
// and the others are locked all the same. False when another run held one
// of them for the whole wait: that is reported on standard error (the
// path as given, then that another run, and which process where the
// system tells, held the lock so long), every lock is given up, and
// no file of the run is to be written. The files' directories are found
// by the rule `link` the files are begun with.
bool lock_output_directories(OutputLocks& locks, const platform::FileSystem& files,
                             const std::vector<std::string>& paths, int wait_seconds,
                             const Console& console,
                             platform::LinkAtName link = platform::LinkAtName::followed);

// Gives every lock up; nothing is held afterwards.
void unlock_output_directories(OutputLocks& locks);

// Begins `file` for `path` as begin_output_file does, once its directory
// is locked; a path whose directory was refused its lock fails with the
// system's reason instead.
bool begin_locked_output_file(OutputFile& file, const OutputLocks& locks,
                              const platform::FileSystem& files, const std::string& path,
                              platform::WriteMode mode = platform::WriteMode::text,
                              platform::LinkAtName link = platform::LinkAtName::followed);
