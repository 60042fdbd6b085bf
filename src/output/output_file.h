// Writing an output file so that it is replaced as a whole: the bytes go
// to a temporary file beside it, which takes the file's place only once
// everything was written and has reached the disk, so a reader such as
// binkd never sees a half-written file. On any failure the temporary file
// is removed and the earlier file stays as it was.
//
// The file can be written in pieces as they are made: begin, append as
// often as needed, then commit; or abandon, which keeps the earlier file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

// Appended bytes are handed to the file system in pieces of this size, so
// that many small appends cost few writes and a large one needs no copy of
// its whole size for the platform's line ends.
constexpr std::size_t output_piece_size = 64 * 1024;

struct OutputFile {
  const platform::FileSystem* files = nullptr;
  platform::TemporaryFile temporary;
  std::string pending;  // appended bytes not yet handed to the file system
  bool open = false;    // the temporary file exists and is open

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A file neither committed nor abandoned is abandoned, so that an early
  // return leaves no temporary file behind.
  ~OutputFile();
};

// Creates the temporary file for replacing `path`. False when it cannot be
// created; nothing is left behind then.
bool begin_output_file(OutputFile& file, const platform::FileSystem& files,
                       const std::string& path);

// Adds bytes to the file. False when they cannot be written; the file is
// abandoned then, and every later call fails.
bool append_to_output_file(OutputFile& file, std::string_view bytes);

// Writes what is left, brings it to the disk, closes the temporary file and
// puts it in the place of the earlier one. False, with the earlier file
// kept and the temporary removed, when any of these fails.
bool commit_output_file(OutputFile& file);

// Closes and removes the temporary file; the earlier file stays as it was.
// Does nothing for a file that is not open.
void abandon_output_file(OutputFile& file);
