// Writing an output file so that it is replaced as a whole: the bytes go
// to a temporary file beside it, which takes the file's place only once
// everything was written and has reached the disk, so a reader such as
// binkd never sees a half-written file. On any failure before the rename
// the temporary file is removed and the earlier file stays as it was.
//
// The file is written in pieces as its lines are made: begin, append as
// often as needed, then commit; or abandon, which keeps the earlier file.
// Only one piece is held at a time, however large the file grows.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// Appended bytes are gathered into pieces of this size before they are
// written into the file, so that many small appends cost few writes
// and the memory held stays the same for a file of any size.
constexpr std::size_t output_piece_size = 64 * 1024;

struct OutputFile {
  const platform::FileSystem* files = nullptr;
  platform::TemporaryFile temporary;
  std::vector<char> piece;  // the piece being gathered, output_piece_size bytes of room
  std::size_t used = 0;     // bytes of `piece` gathered and not yet written
  bool open = false;        // the temporary file exists and is open
  bool complete = false;    // the temporary file exists, written whole and closed, not yet in place
  // Why the file could not be begun, written or committed, as the system
  // said it; empty when it was not refused or no reason is known.
  std::string failure;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A file neither committed nor abandoned is abandoned, so that an early
  // return leaves no temporary file behind.
  ~OutputFile();
};

// Creates the temporary file for replacing `path`. False when it cannot be
// created (an empty path names no file); nothing is left behind then, and
// every later call fails. A run begins its files only under the locks of
// their directories (output/output_locks.h). Lines of text are written in
// the platform's text mode; a file that carries its own line ends, such as
// a nodelist, byte for byte. A symbolic link at `path` is followed for an
// output file and replaced for a list made in the nodelist folder (`link`).
bool begin_output_file(OutputFile& file, const platform::FileSystem& files, const std::string& path,
                       platform::WriteMode mode = platform::WriteMode::text,
                       platform::LinkAtName link = platform::LinkAtName::followed);

// Adds bytes to the file. False when they cannot be written; the file is
// abandoned then, and every later call fails, as it does for a file that
// is not open.
bool append_to_output_file(OutputFile& file, std::string_view bytes);

// Adds the texts one after another, each as append_to_output_file adds it.
bool append_each_to_output_file(OutputFile& file, std::initializer_list<std::string_view> texts);

// Copies `text` to `out`; returns where the copy ends.
inline char* copy_text(char* out, std::string_view text) {
  if (!text.empty()) {
    std::memcpy(out, text.data(), text.size());
  }
  return out + text.size();
}

// Adds the texts one after another, as append_each_to_output_file does: a
// line made of its parts, copied straight into the piece being gathered
// where it fits, as it mostly does. A template over the parts, so that
// each part is copied on its own line of code and a fixed part, such as
// "node ", as the constant it is, without a call.
template <typename... Texts>
bool append_joined_to_output_file(OutputFile& file, const Texts&... texts) {
  const std::size_t size = (std::string_view(texts).size() + ...);
  // A line that fills the piece, or goes beyond its end, goes text by text,
  // and the piece is written once full.
  if (!file.open || size >= output_piece_size - file.used) {
    return append_each_to_output_file(file, {std::string_view(texts)...});
  }
  char* out = file.piece.data() + file.used;
  ((out = copy_text(out, std::string_view(texts))), ...);
  file.used += size;
  return true;
}

// A file is committed in three steps, so that the files of one run can
// all be completed before any takes its place (output/line_file.h).
//
// Writes what is left, brings it to the disk and closes the temporary
// file. False, with the earlier file kept and the temporary removed, when
// a step fails, and for a file that is not open: one that could not be
// begun, or whose append failed.
bool complete_output_file(OutputFile& file);

// Puts the completed file in the place of the earlier one. False, with
// the earlier file kept and the temporary removed, when the rename fails,
// and for a file that is not complete.
bool place_output_file(OutputFile& file);

// Flushes the directory of the file just placed, so that its new name is
// on the disk too. False, with the system's reason, when that fails: the
// file is in its place then, but a power failure may still undo that.
bool flush_placed_output_file(OutputFile& file);

// The three steps in order: complete, place, flush. False when any fails.
bool commit_output_file(OutputFile& file);

// Closes and removes the temporary file; the earlier file stays as it was.
// Does nothing for a file that is neither open nor complete.
void abandon_output_file(OutputFile& file);
