// The real file system with one of its operations made to fail, for tests
// of what a failed step must leave behind. Every call is recorded, so a
// test also sees which steps ran, in which order.
//
// A failing step fails as it can on a real disk: a write after writing
// part of its bytes, a close after releasing the file, the other steps
// without doing anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace test_support {

enum class FileStep { none, create, write, flush, close, rename, remove };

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
    case FileStep::remove:
      return "remove";
  }
  return "?";
}

struct FaultyFileSystem {
  FileStep failing = FileStep::none;
  int failing_call = 1;  // which call of the failing step fails, from 1
  // Each call as "create", "write 30" (with the number of bytes), "flush" ...
  std::vector<std::string> calls;
  platform::FileSystem real = platform::real_file_system();

  // Records a call of `step` and tells whether it is the one to fail.
  bool fails_now(FileStep step, const std::string& call) {
    calls.push_back(call);
    if (step != failing) {
      return false;
    }
    int seen = 0;
    for (const std::string& earlier : calls) {
      seen += earlier.rfind(step_name(step), 0) == 0 ? 1 : 0;
    }
    return seen == failing_call;
  }

  // The file operations bound to this object, which must outlive them.
  platform::FileSystem files() {
    platform::FileSystem f;
    f.create_beside = [this](const std::string& path, platform::TemporaryFile& file) {
      return !fails_now(FileStep::create, "create") && real.create_beside(path, file);
    };
    f.write = [this](platform::TemporaryFile& file, std::string_view bytes) {
      if (fails_now(FileStep::write, "write " + std::to_string(bytes.size()))) {
        real.write(file, bytes.substr(0, bytes.size() / 2));
        return false;
      }
      return real.write(file, bytes);
    };
    f.flush_to_disk = [this](platform::TemporaryFile& file) {
      return !fails_now(FileStep::flush, "flush") && real.flush_to_disk(file);
    };
    f.close = [this](platform::TemporaryFile& file) {
      const bool fails = fails_now(FileStep::close, "close");
      return real.close(file) && !fails;
    };
    f.rename_over_target = [this](const platform::TemporaryFile& file) {
      return !fails_now(FileStep::rename, "rename") && real.rename_over_target(file);
    };
    f.remove = [this](const platform::TemporaryFile& file) {
      return !fails_now(FileStep::remove, "remove") && real.remove(file);
    };
    return f;
  }
};

}  // namespace test_support
