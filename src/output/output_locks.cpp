/*
 * Takes one lock per directory for a set of output paths and later turns a refused lock into a
 * failed file begin. lock_output_directories fills the shared OutputLocks: `held` drives the
 * release, and `refused` is what begin_locked_output_file consults, so locking has to come first.
 * The destructor releases through the stored FileSystem pointer, so that object must outlive the
 * locks.
 */
#include "output/output_locks.h"

#include <algorithm>

#include "text/messages.h"

OutputLocks::~OutputLocks() {
  unlock_output_directories(*this);
}

namespace {

// A directory to lock and the paths into it.
struct WantedLock {
  platform::DirectoryLock lock;
  std::vector<std::string> paths;
};

}  // namespace

bool lock_output_directories(OutputLocks& locks, const platform::FileSystem& files,
                             const std::vector<std::string>& paths, int wait_seconds,
                             const Console& console, platform::LinkAtName link) {
  // Must precede the change of `files`: locks from an earlier call are released through the
  // FileSystem stored with them.
  unlock_output_directories(locks);
  locks.files = &files;
  locks.refused.clear();
  std::vector<WantedLock> wanted;
  for (const std::string& path : paths) {
    platform::DirectoryLock lock;
    lock.link = link;
    if (!files.find_lock_directory(path, lock)) {
      locks.refused.emplace_back(path, lock.failure);
      continue;
    }
    // Paths a/x, b/y and a/z with lock directories a, b and a give two entries, the first holding
    // a/x and a/z, so one failed lock refuses both.
    const auto same = std::find_if(wanted.begin(), wanted.end(), [&lock](const WantedLock& w) {
      return w.lock.directory == lock.directory;
    });
    if (same != wanted.end()) {
      same->paths.push_back(path);
    } else {
      wanted.push_back({lock, {path}});
    }
  }
  std::sort(wanted.begin(), wanted.end(), [](const WantedLock& a, const WantedLock& b) {
    return a.lock.directory < b.lock.directory;
  });
  for (WantedLock& w : wanted) {
    switch (files.lock_directory(w.lock, wait_seconds)) {
      case platform::LockResult::taken:
        locks.held.push_back(w.lock);
        files.remove_stale_temporaries(w.lock);
        break;
      case platform::LockResult::failed:
        for (const std::string& path : w.paths) {
          locks.refused.emplace_back(path, w.lock.failure);
        }
        break;
      case platform::LockResult::busy:
        // The busy lock was not added to `held`, so its holder can still be read from `w` for the
        // message below.
        unlock_output_directories(locks);
        console.err(message::written_by_another_run(w.paths.front()));
        console.err(message::reason(message::lock_held_too_long(wait_seconds, w.lock.holder)));
        return false;
    }
  }
  // Also reached when directories were refused; the caller meets those failures file by file.
  return true;
}

void unlock_output_directories(OutputLocks& locks) {
  if (locks.files == nullptr) {
    return;
  }
  for (platform::DirectoryLock& lock : locks.held) {
    locks.files->unlock_directory(lock);
  }
  // Emptying the list lets the destructor run after an explicit unlock without releasing a lock
  // twice; `refused` stays readable.
  locks.held.clear();
}

bool begin_locked_output_file(OutputFile& file, const OutputLocks& locks,
                              const platform::FileSystem& files, const std::string& path,
                              platform::WriteMode mode, platform::LinkAtName link) {
  // Paths are compared as plain text, so `path` must be spelt as it was when locking.
  for (const auto& [refused_path, failure] : locks.refused) {
    if (refused_path == path) {
      abandon_output_file(file);
      file.failure = failure;
      return false;
    }
  }
  return begin_output_file(file, files, path, mode, link);
}
