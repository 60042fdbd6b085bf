// What tests of written files compare: the bytes a text becomes on disk,
// and the names a directory holds.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The bytes a text file holds for `text`: each line feed becomes the
// platform's line end.
inline std::string on_disk(const std::string& text) {
#ifdef _WIN32
  std::string bytes;
  for (const char c : text) {
    if (c == '\n') {
      bytes += '\r';
    }
    bytes += c;
  }
  return bytes;
#else
  return text;
#endif
}

// The names in a directory, sorted; a left-over temporary file shows here.
inline std::vector<std::string> names_in(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
