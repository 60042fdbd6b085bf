// Line input from text files, with the same rules on every platform:
// a carriage return is dropped and the byte after it taken in its place,
// the byte 0x1A reads as end of file, and a line arrives in pieces of at
// most 254 characters. Built on binary reads, so no C library's text mode
// is involved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_chunks.h"
#include "text/function_ref.h"
#include "text/text_bytes.h"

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
// Below, in this header, so that a reading loop compiles the usual line's
// way in.
inline bool read_text_line(TextReader& reader, std::string_view& line, std::string& storage);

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

// The speed trick of the reader, kept as it saves about a third of a run
// on a large nodelist: a usual line is found sixteen bytes at a time and
// delivered where it lies in the buffer, without a copy. Its plain
// reference is the reading character by character in text_reader.cpp,
// which every other line takes, and tests/support/plain_text_reading.h,
// which the tests compare with.
//
// Invariants:
// - The buffer has `search_room` bytes (two chunks) after the most bytes
//   it ever holds, so the search may load up to two chunks past the bytes
//   it was given; what it reads there is never used: a place at or past
//   the end of the bytes given ends the search.
// - A line delivered from the buffer is a view valid until the next read.
//   A line that ended in carriage return and line feed has its carriage
//   return overwritten by the line feed, in the buffer, so the view ends
//   in the line feed; `position` is then past both bytes.
// - Every line that holds a byte with a rule of its own (NUL, 0x1A, a
//   carriage return not followed by a line feed), the file's end and a
//   read failure go the plain way, into the caller's storage.
namespace text_reading {

// The most bytes a line takes from the file in the usual case: a whole
// piece, or a shorter line with a carriage return and a line feed.
constexpr std::size_t longest_usual_line = max_line_piece + 2;
// Behind the bytes read, room for the search's look past them.
constexpr std::size_t search_room = 2 * platform::chunk_size;

// The bytes with a rule of their own: line feed, carriage return, 0x1A and
// NUL.
inline bool is_ordinary(char c) {
  return c != text_bytes::line_feed && c != text_bytes::carriage_return &&
         c != text_bytes::eof_marker && c != '\0';
}

// The place of the first byte of the `n` from `p` on that is not ordinary,
// or `n` when there is none. All four such bytes are below 0x1B, so a chunk
// is searched for low bytes, and a low byte that is ordinary, such as a
// tab, lets the search go on past it. Two chunks at a time, as a usual
// line takes a few; looks at up to two chunks' bytes past the `n`.
inline std::size_t first_rule_byte(const char* p, std::size_t n) {
  namespace chunks = platform::chunks;
  const auto low_bytes = [p](std::size_t at) {
    return chunks::marked_places(
        chunks::at_most(chunks::load_chunk(p + at), text_bytes::eof_marker));
  };
  for (std::size_t at = 0; at < n; at += search_room) {
    std::uint32_t low = low_bytes(at) | low_bytes(at + platform::chunk_size)
                                            << platform::chunk_size;
    for (; low != 0; low &= low - 1) {
      const std::size_t place = at + platform::lowest_set_bit(low);
      if (place >= n) {
        return n;
      }
      if (!is_ordinary(p[place])) {
        return place;
      }
    }
  }
  return n;
}

// Delivers the next line where it lies when it is a usual one: ordinary
// bytes that end with a line feed, or with a carriage return and a line
// feed (the line feed then takes the carriage return's place), or that
// fill a whole piece. False, with nothing taken, for any other line.
inline bool take_usual_line(TextReader& reader, std::string_view& line) {
  char* const start = reader.buffer.data() + reader.position;
  const std::size_t rest = reader.filled - reader.position;
  const std::size_t end = first_rule_byte(start, rest < max_line_piece ? rest : max_line_piece);
  std::size_t used = 0;
  if (end == max_line_piece) {
    used = end;
  } else if (end < rest && start[end] == '\n') {
    used = end + 1;
  } else if (end + 1 < rest && start[end] == '\r' && start[end + 1] == '\n') {
    start[end] = '\n';
    used = end + 2;
  } else {
    return false;
  }
  line = std::string_view(start, end == max_line_piece ? end : end + 1);
  reader.position += used;
  return true;
}

// The reading of a line when fewer bytes than a usual line's are left in
// the buffer, or the line is not a usual one: more bytes are read first,
// then the line is taken either way.
bool read_line_after_refill(TextReader& reader, std::string_view& line, std::string& storage);

}  // namespace text_reading

inline bool read_text_line(TextReader& reader, std::string_view& line, std::string& storage) {
  if (reader.filled - reader.position >= text_reading::longest_usual_line &&
      text_reading::take_usual_line(reader, line)) {
    return true;
  }
  return text_reading::read_line_after_refill(reader, line, storage);
}
