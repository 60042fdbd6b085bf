// The real file system with one of its operations made to fail, for tests
// of what a failed step must leave behind. Every call is recorded with the
// name of its file, so a test also sees which steps ran, in which order,
// and how the calls on two files written at once fall among each other.
//
// A failing step fails as it can on a real disk: a write after writing
// part of its bytes, a close after releasing the file, the other steps
// without doing anything. A failing step gives the text "STEP failed (test)" as
// the system's reason, so that a test sees which reason reaches the
// message. The directory's lock is "busy" when another run (process
// busy_holder) is to hold it for the whole wait, and fails for a reason of the system as "lock";
// the failing file then names the directory.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace test_support {

enum class FileStep {
  none,
  create,
  write,
  flush,
  close,
  rename,
  flush_directory,
  remove,
  lock,
  busy
};

inline const char* step_name(FileStep step) {
  switch (step) {
    case FileStep::none:
      return "none";
    case FileStep::create:
      return "create";
    case FileStep::write:
      return "write";
    case FileStep::flush:
      return "flush";
    case FileStep::close:
      return "close";
    case FileStep::rename:
      return "rename";
    case FileStep::flush_directory:
      return "flush-directory";
    case FileStep::remove:
      return "remove";
    case FileStep::lock:
      return "lock";
    case FileStep::busy:
      return "busy";
  }
  return "?";
}

struct FaultyFileSystem {
  // The process that another run holding a "busy" lock is said to be.
  static constexpr long busy_holder = 4242;

  FileStep failing = FileStep::none;
  int failing_call = 1;      // which call of the failing step fails, from 1
  std::string failing_file;  // only calls on the file of this name count; empty: any file
  // Each call as "create nodes.inc", "write nodes.inc 30" (with the number
  // of bytes), "flush nodes.inc" ..., with the name of the file replaced.
  std::vector<std::string> calls;
  // Called after each call is recorded, with its record.
  std::function<void(const std::string& call)> on_call;
  platform::FileSystem real = platform::real_file_system();
  std::map<std::string, int> seen;  // calls of each step on the counted files, so far

  // Adds `entry` to the calls, such as a message printed between them.
  void record(const std::string& entry) { calls.push_back(entry); }

  static std::string name_of(const std::string& path) {
    return std::filesystem::path(path).filename().string();
  }

  // The last name of a directory's path, with or without a separator at
  // its end.
  static std::string directory_name_of(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
      path.pop_back();
    }
    return name_of(path);
  }

  // Records a call of `step` on the file replacing `path` and tells whether
  // it is the one to fail.
  bool fails_now(FileStep step, const std::string& path, const std::string& detail = "") {
    const std::string name = name_of(path);
    const std::string call = std::string(step_name(step)) + " " + name + detail;
    const bool counted = failing_file.empty() || failing_file == name;
    calls.push_back(call);
    const int number = counted ? ++seen[step_name(step)] : 0;
    if (on_call) {
      on_call(call);
    }
    return counted && step == failing && number == failing_call;
  }

  static bool failed(FileStep step, std::string& failure) {
    failure = std::string(step_name(step)) + " failed (test)";
    return false;
  }

  // The file operations bound to this object, which must outlive them.
  // The lock's calls are recorded with the name of the directory locked.
  platform::FileSystem files() {
    platform::FileSystem f;
    f.find_lock_directory = real.find_lock_directory;
    f.lock_directory = [this](platform::DirectoryLock& lock, int wait_seconds) {
      const std::string call = "lock " + directory_name_of(lock.directory);
      calls.push_back(call);
      if (on_call) {
        on_call(call);
      }
      const bool counted =
          failing_file.empty() || failing_file == directory_name_of(lock.directory);
      if (counted && (failing == FileStep::lock || failing == FileStep::busy)) {
        failed(failing, lock.failure);
        lock.holder = failing == FileStep::busy ? busy_holder : 0;
        return failing == FileStep::lock ? platform::LockResult::failed
                                         : platform::LockResult::busy;
      }
      return real.lock_directory(lock, wait_seconds);
    };
    f.remove_stale_temporaries = real.remove_stale_temporaries;
    f.unlock_directory = [this](platform::DirectoryLock& lock) {
      calls.push_back("unlock " + directory_name_of(lock.directory));
      real.unlock_directory(lock);
    };
    f.create_beside = [this](const std::string& path, platform::TemporaryFile& file) {
      return fails_now(FileStep::create, path) ? failed(FileStep::create, file.failure)
                                               : real.create_beside(path, file);
    };
    f.write = [this](platform::TemporaryFile& file, std::string_view bytes) {
      if (fails_now(FileStep::write, file.target, " " + std::to_string(bytes.size()))) {
        real.write(file, bytes.substr(0, bytes.size() / 2));
        return failed(FileStep::write, file.failure);
      }
      return real.write(file, bytes);
    };
    f.flush_to_disk = [this](platform::TemporaryFile& file) {
      return fails_now(FileStep::flush, file.target) ? failed(FileStep::flush, file.failure)
                                                     : real.flush_to_disk(file);
    };
    f.close = [this](platform::TemporaryFile& file) {
      const bool fails = fails_now(FileStep::close, file.target);
      return real.close(file) && (!fails || failed(FileStep::close, file.failure));
    };
    f.rename_over_target = [this](platform::TemporaryFile& file) {
      return fails_now(FileStep::rename, file.target) ? failed(FileStep::rename, file.failure)
                                                      : real.rename_over_target(file);
    };
    f.flush_directory = [this](platform::TemporaryFile& file) {
      return fails_now(FileStep::flush_directory, file.target)
                 ? failed(FileStep::flush_directory, file.failure)
                 : real.flush_directory(file);
    };
    f.remove = [this](const platform::TemporaryFile& file) {
      return !fails_now(FileStep::remove, file.target) && real.remove(file);
    };
    return f;
  }
};

}  // namespace test_support
