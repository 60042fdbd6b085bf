// The rules of line input read literally, one byte at a time, over bytes
// held in memory: the reference for the program's reader
// (text/text_reader.h), which reads a buffer at a time and looks at many
// bytes at once. Used by the reader's and the scanner's tests and by the
// scanner's fuzz target.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace test_support {

struct PlainReading {
  std::vector<std::string> lines;  // as read_text_line delivers them
  bool read_error = false;         // the reading ended in a read error
};

// The lines of `bytes`, read until a line read delivers nothing. With
// `fail_at` up to the size, the bytes from `fail_at` on cannot be read:
// any read that needs one of them, or the end after them, fails.
inline PlainReading plain_reading(const std::string& bytes,
                                  std::size_t fail_at = std::string::npos) {
  constexpr int end_of_file = -1;
  constexpr int failure = -2;
  const bool fails = fail_at <= bytes.size();
  std::size_t next = 0;
  const auto byte = [&]() -> int {
    if (fails && next == fail_at) {
      return failure;
    }
    if (next == bytes.size()) {
      return end_of_file;
    }
    return static_cast<unsigned char>(bytes[next++]);
  };
  // A carriage return is dropped and the byte after it taken in its place;
  // 0x1A is the end of the file.
  const auto character = [&]() {
    int c = byte();
    if (c == '\r') {
      c = byte();
    }
    return c == 0x1A ? end_of_file : c;
  };
  PlainReading reading;
  while (true) {
    std::string line;
    int c = 0;
    while (line.size() < 254) {
      c = character();
      if (c < 0) {
        break;
      }
      line.push_back(static_cast<char>(c));
      if (c == '\n') {
        break;
      }
    }
    if (c == failure) {
      reading.read_error = true;
      return reading;
    }
    if (line.empty()) {
      return reading;
    }
    // The text of a line ends at its first NUL byte.
    reading.lines.push_back(line.substr(0, line.find('\0')));
  }
}

}  // namespace test_support
