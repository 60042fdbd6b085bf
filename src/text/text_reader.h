// Line input from text files, with the same rules on every platform:
// a carriage return is dropped and the byte after it taken in its place,
// the byte 0x1A reads as end of file, and a line arrives in pieces of at
// most 254 characters. Built on binary reads, so no C library's text mode
// is involved.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "text/function_ref.h"

// The longest piece of a line that one read delivers.
constexpr std::size_t max_line_piece = 254;

// The bytes asked of the file at a time.
constexpr std::size_t text_read_size = std::size_t{1} << 18;

struct TextReader {
  std::FILE* file = nullptr;
  // The bytes read from the file: those from `position` to `filled` are
  // not used yet. Behind them is room for the searches, which look at
  // several bytes at once and may look a little past the last one.
  std::vector<char> buffer;
  std::size_t position = 0;
  std::size_t filled = 0;
  bool at_end = false;       // the file has no more bytes
  bool read_failed = false;  // reading the file failed: no byte after `filled` comes
  bool error = false;        // a line needed a byte that the failed reading did not give
  // Why the file could not be opened, or why its reading failed.
  std::string failure;
  // When set, is handed every block of bytes as it is read from the file,
  // before any rule of the reading applies to them: in order, each byte
  // once. Set after the opening.
  FunctionRef<void(std::string_view bytes)> raw_bytes;
};

// Opens `path` for reading. Returns false when it cannot be opened, with
// the reason in the reader's `failure`.
bool open_text_file(const std::string& path, TextReader& reader);
void close_text_file(TextReader& reader);

// Reads the next line (or piece of a line) into `line`, its line feed
// included when it has one. The line's text ends at its first NUL byte, if
// it holds one (the piece is still read up to its end), so it can be empty.
// Returns false when the file is exhausted before any character was read,
// or when a read error occurred during the call, however many characters
// had been read.
bool read_text_line(TextReader& reader, std::string& line);

// The same, delivering the line as a view that is valid until the next
// read: into the reader's own buffer where the line lies there as read,
// as nearly every line does, else into `storage`, which then holds it.
bool read_text_line(TextReader& reader, std::string_view& line, std::string& storage);

// Where the characters of a piece came from, for a reader that has to see
// the piece as the file holds it: `raw` holds every byte that the piece
// took from the file (dropped carriage returns, a NUL and what follows it,
// an end-of-file mark that ended it included), and `places[k]` is the
// place in `raw` of the piece's character k.
struct PieceOrigin {
  std::string raw;
  std::vector<std::size_t> places;
};

// The same, also telling where each character came from. Meant for small
// files: every character is taken one at a time.
bool read_text_line(TextReader& reader, std::string& line, PieceOrigin& origin);

// After read_text_line returned false: did reading end because of a read
// error rather than at the end of the file?
inline bool ended_in_read_error(const TextReader& reader) {
  return reader.error;
}
