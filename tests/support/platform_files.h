// What the platform layer's tests look at on every platform: the files a
// directory listing gives, what open_for_reading reads, and a text whose
// pieces show when one is out of its place.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace test_support {

// The entries of `directory`, sorted by name; the listing must succeed
// and replace what the list held before.
inline std::vector<platform::DirEntry> sorted_listing(const std::string& directory) {
  std::vector<platform::DirEntry> entries{{"stale entry", 1999}};
  platform::InputFailure failure;
  EXPECT_TRUE(platform::list_directory(directory, entries, failure)) << directory;
  std::sort(
      entries.begin(), entries.end(),
      [](const platform::DirEntry& a, const platform::DirEntry& b) { return a.name < b.name; });
  return entries;
}

// The whole content of the file that open_for_reading finds for `path`,
// or "(none)" when it finds none.
inline std::string content_opened(const std::string& path) {
  platform::InputFailure failure;
  std::FILE* file = platform::open_for_reading(path, failure);
  if (file == nullptr) {
    return "(none)";
  }
  std::string content;
  char buffer[256];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    content.append(buffer, n);
  }
  std::fclose(file);
  return content;
}

// Lines numbered one by one, `total` bytes: a piece out of its place
// shows.
inline std::string numbered_lines(std::size_t total) {
  std::string text;
  for (std::size_t n = 0; text.size() < total; ++n) {
    text += "node 2:" + std::to_string(n) + "/1@fidonet host.example - # sysop\n";
  }
  text.resize(total);
  return text;
}

}  // namespace test_support
