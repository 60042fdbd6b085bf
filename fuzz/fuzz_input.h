// Support shared by the fuzz targets: a TextReader over the fuzz input, as
// a stream that can also fail with a read error after a given number of
// bytes, and a check that stops the target with a message when an
// invariant does not hold.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/text_reader.h"

namespace fuzz {

// Stops the run with a message, and the text concerned with its bytes
// escaped; libFuzzer keeps the input as a crash.
inline void check(bool condition, const char* what, const std::string& text = {}) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    if (!text.empty()) {
      std::fputs("in: \"", stderr);
      for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\') {
          std::fputc(c, stderr);
        } else {
          std::fprintf(stderr, "\\x%02x", u);
        }
      }
      std::fputs("\"\n", stderr);
    }
    std::abort();
  }
}

// The streams over fuzz input are glibc's custom streams; elsewhere (the
// Windows build, which replays only the targets that need none) they are
// left out.
#ifdef __GLIBC__
// The bytes behind a stream; `fail_at` bytes are delivered, then every
// further read fails (no failure when `fails` is false).
struct Source {
  const char* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  bool fails = false;
  std::size_t fail_at = 0;
};

inline ssize_t read_source(void* cookie, char* buffer, std::size_t wanted) {
  Source& s = *static_cast<Source*>(cookie);
  const std::size_t end = s.fails ? std::min(s.size, s.fail_at) : s.size;
  if (s.fails && s.position >= end) {
    errno = EIO;
    return -1;
  }
  const std::size_t n = std::min(wanted, end - s.position);
  std::memcpy(buffer, s.data + s.position, n);
  s.position += n;
  return static_cast<ssize_t>(n);
}

// A reader over `source`; the stream is closed by close_text_file.
inline TextReader reader_over(Source& source) {
  cookie_io_functions_t functions{};
  functions.read = read_source;
  TextReader reader;
  reader.file = fopencookie(&source, "rb", functions);
  check(reader.file != nullptr, "fopencookie");
  return reader;
}
#endif  // __GLIBC__

// A place in the input, taken from the input itself, where a second run
// fails with a read error.
inline std::size_t failure_point(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  return (static_cast<std::size_t>(data[0]) * 131 + size) % (size + 1);
}

inline bool has_upper_case(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

inline bool has_byte(const std::string& text, char c) {
  return text.find(c) != std::string::npos;
}

}  // namespace fuzz
