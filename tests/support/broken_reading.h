// Makes the reading of an open file fail part-way, as a failing disk
// would: POSIX only, through the process's table of descriptors.
#pragma once

#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {

// Makes every later read of the open file at `path` fail, as a failing
// disk would part-way through: its descriptor is made to refer to a
// directory, which cannot be read.
inline void break_reading_of(const std::filesystem::path& path,
                             const std::filesystem::path& directory) {
  const std::filesystem::path wanted = std::filesystem::canonical(path);
  std::vector<int> descriptors;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == wanted) {
      descriptors.push_back(std::stoi(entry.path().filename().string()));
    }
  }
  ASSERT_EQ(descriptors.size(), 1U);
  const int replacement = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(replacement, 0);
  ASSERT_EQ(::dup2(replacement, descriptors[0]), descriptors[0]);
  ::close(replacement);
}

}  // namespace test_support

#endif
