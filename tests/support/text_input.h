// A TextReader over bytes given by a test, through an anonymous temporary
// file, so that the reader under test does its real binary reads.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "text/text_reader.h"

// Windows' tmpfile() creates its file in the root of the current drive,
// which is often not writable there; a file in the temporary directory
// opened with "D" (deleted when closed) takes its place.
inline std::FILE* anonymous_file() {
#ifdef _WIN32
  std::random_device device;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("nodemill-input-" + std::to_string(device()) + "-" + std::to_string(device()));
    if (!std::filesystem::exists(path)) {
      return std::fopen(path.string().c_str(), "w+bD");
    }
  }
  return nullptr;
#else
  return std::tmpfile();
#endif
}

inline TextReader reader_over(const std::string& bytes) {
  TextReader reader;
  reader.file = anonymous_file();
  if (reader.file != nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), reader.file);
    std::rewind(reader.file);
  }
  return reader;
}
