// A TextReader over bytes given by a test, through an anonymous temporary
// file, so that the reader under test does its real binary reads; and,
// where the C library has custom streams, one whose reading fails part-way.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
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

#ifdef __GLIBC__
// The bytes behind a failing stream: those before `fail_at` are delivered,
// then every read fails.
struct FailingBytes {
  std::string bytes;
  std::size_t fail_at = 0;
  std::size_t next = 0;
};

inline ssize_t read_failing_bytes(void* cookie, char* to, std::size_t wanted) {
  FailingBytes& source = *static_cast<FailingBytes*>(cookie);
  if (source.next >= source.fail_at) {
    errno = EIO;
    return -1;
  }
  const std::size_t end =
      source.fail_at < source.bytes.size() ? source.fail_at : source.bytes.size();
  const std::size_t n = wanted < end - source.next ? wanted : end - source.next;
  std::memcpy(to, source.bytes.data() + source.next, n);
  source.next += n;
  return static_cast<ssize_t>(n);
}

inline int close_failing_bytes(void* cookie) {
  delete static_cast<FailingBytes*>(cookie);
  return 0;
}

// A reader over `bytes` that fails with a read error once it has read the
// first `fail_at` of them (at fail_at equal to the size: at the end,
// instead of the end of the file).
inline TextReader failing_reader_over(const std::string& bytes, std::size_t fail_at) {
  cookie_io_functions_t functions{};
  functions.read = read_failing_bytes;
  functions.close = close_failing_bytes;
  TextReader reader;
  reader.file = fopencookie(new FailingBytes{bytes, fail_at, 0}, "rb", functions);
  return reader;
}
#endif  // __GLIBC__
