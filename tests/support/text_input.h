// A TextReader over bytes given by a test, through an anonymous temporary
// file, so that the reader under test does its real binary reads.
#pragma once

#include <cstdio>
#include <string>

#include "text/text_reader.h"

inline TextReader reader_over(const std::string& bytes) {
  TextReader reader;
  reader.file = std::tmpfile();
  if (reader.file != nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), reader.file);
    std::rewind(reader.file);
  }
  return reader;
}
