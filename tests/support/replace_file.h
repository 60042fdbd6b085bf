// Replaces a file as a whole through the platform's own file operations,
// the way the program writes each output file.
#pragma once

#include <string>

#include "output/output_file.h"
#include "platform/platform.h"

namespace test_support {

inline bool replace_file(const std::string& path, const std::string& content,
                         platform::WriteMode mode = platform::WriteMode::text) {
  const platform::FileSystem files = platform::real_file_system();
  OutputFile file;
  return begin_output_file(file, files, path, mode) && append_to_output_file(file, content) &&
         commit_output_file(file);
}

}  // namespace test_support
