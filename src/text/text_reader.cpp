#include "text/text_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/byte_chunks.h"
#include "platform/platform.h"

// The speed trick of this file, kept as it saves about a third of a run on
// a large nodelist: a usual line is found sixteen bytes at a time and
// delivered where it lies in the buffer, without a copy. Its plain
// reference is the reading character by character below
// (read_line_by_characters), which every other line takes, and
// tests/support/plain_text_reading.h, which the tests compare with.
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

namespace {

namespace chunks = platform::chunks;

// The most bytes a line takes from the file in the usual case: a whole
// piece, or a shorter line with a carriage return and a line feed.
constexpr std::size_t longest_usual_line = max_line_piece + 2;
// Behind the bytes read, room for the search's look past them.
constexpr std::size_t search_room = 2 * platform::chunk_size;
constexpr std::size_t buffer_size = longest_usual_line + text_read_size + search_room;

constexpr int end_of_file = -1;
constexpr int read_failure = -2;
constexpr char carriage_return = '\r';
constexpr char eof_marker = 0x1A;

// Moves the bytes not yet used to the front of the buffer and reads more
// behind them. Called while fewer than a usual line's bytes are left, it
// keeps every line of the file that fits a piece whole in the buffer.
void read_more(TextReader& reader) {
  if (reader.buffer.empty()) {
    reader.buffer.resize(buffer_size);
  }
  const std::size_t rest = reader.filled - reader.position;
  std::memmove(reader.buffer.data(), reader.buffer.data() + reader.position, rest);
  reader.position = 0;
  char* const into = reader.buffer.data() + rest;
  std::size_t got = 0;
  if (!platform::read_bytes(reader.file, into, text_read_size, got, reader.failure)) {
    reader.read_failed = true;
  } else if (got < text_read_size) {
    reader.at_end = true;
  }
  reader.filled = rest + got;
  if (reader.raw_bytes && got > 0) {
    reader.raw_bytes(std::string_view(into, got));
  }
}

bool can_read_more(const TextReader& reader) {
  return !reader.at_end && !reader.read_failed;
}

// Next raw byte of the file, end_of_file, or read_failure.
int next_byte(TextReader& reader) {
  if (reader.position == reader.filled && can_read_more(reader)) {
    read_more(reader);
  }
  if (reader.position == reader.filled) {
    return reader.read_failed ? read_failure : end_of_file;
  }
  return static_cast<unsigned char>(reader.buffer[reader.position++]);
}

// Next character in text mode: one carriage return is dropped and the byte
// after it taken in its place; 0x1A is the end of the file. With `raw`
// given, the bytes taken from the file are appended to it, so that a
// character delivered is its last byte.
int next_text_char(TextReader& reader, std::string* raw = nullptr) {
  int c = next_byte(reader);
  if (c == carriage_return) {
    if (raw != nullptr) {
      raw->push_back(carriage_return);
    }
    c = next_byte(reader);
  }
  if (raw != nullptr && c >= 0) {
    raw->push_back(static_cast<char>(c));
  }
  return c == eof_marker ? end_of_file : c;
}

// A line by the rules, character by character: for the lines that hold a
// byte with a rule of its own other than their line end, for the end of
// the file, and for every line whose origin is asked for.
bool read_line_by_characters(TextReader& reader, std::string& line, PieceOrigin* origin = nullptr) {
  line.clear();
  std::string* const raw = origin != nullptr ? &origin->raw : nullptr;
  if (origin != nullptr) {
    origin->raw.clear();
    origin->places.clear();
  }
  std::size_t first_nul = std::string::npos;
  while (line.size() < max_line_piece) {
    const int c = next_text_char(reader, raw);
    if (c == read_failure) {
      reader.error = true;
      line.clear();
      return false;
    }
    if (c == end_of_file) {
      break;
    }
    if (c == '\0' && first_nul == std::string::npos) {
      first_nul = line.size();
    }
    line.push_back(static_cast<char>(c));
    if (origin != nullptr) {
      origin->places.push_back(origin->raw.size() - 1);
    }
    if (c == '\n') {
      break;
    }
  }
  const bool read_any = !line.empty();
  // A text ends at its first NUL byte: what follows it in the same piece is
  // not part of the line, so no NUL ever reaches a field or an output file.
  if (first_nul != std::string::npos) {
    line.resize(first_nul);
    if (origin != nullptr) {
      origin->places.resize(first_nul);
    }
  }
  return read_any;
}

// The bytes with a rule of their own: line feed, carriage return, 0x1A and
// NUL.
bool is_ordinary(char c) {
  return c != '\n' && c != carriage_return && c != eof_marker && c != '\0';
}

// The place of the first byte of the `n` from `p` on that is not ordinary,
// or `n` when there is none. All four such bytes are below 0x1B, so a chunk
// is searched for low bytes, and a low byte that is ordinary, such as a
// tab, lets the search go on past it. Two chunks at a time, as a usual
// line takes a few; looks at up to two chunks' bytes past the `n`.
std::size_t first_rule_byte(const char* p, std::size_t n) {
  const auto low_bytes = [p](std::size_t at) {
    return chunks::marked_places(chunks::at_most(chunks::load_chunk(p + at), 0x1A));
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

}  // namespace

bool open_text_file(const std::string& path, TextReader& reader) {
  reader = TextReader{};
  platform::InputFailure failure;
  reader.file = platform::open_for_reading(path, failure);
  if (reader.file == nullptr) {
    reader.failure = failure.reason;
    return false;
  }
  return true;
}

void close_text_file(TextReader& reader) {
  if (reader.file != nullptr) {
    std::fclose(reader.file);
    reader.file = nullptr;
  }
}

bool read_text_line(TextReader& reader, std::string& line) {
  std::string_view view;
  if (!read_text_line(reader, view, line)) {
    line.clear();
    return false;
  }
  if (view.data() != line.data()) {
    line.assign(view);
  }
  return true;
}

bool read_text_line(TextReader& reader, std::string_view& line, std::string& storage) {
  if (reader.filled - reader.position < longest_usual_line && can_read_more(reader)) {
    read_more(reader);
  }
  // The usual line is delivered where it lies: ordinary bytes that end with
  // a line feed, or with a carriage return and a line feed (the line feed
  // then takes the carriage return's place), or that fill a whole piece.
  char* const start = reader.buffer.data() + reader.position;
  const std::size_t rest = reader.filled - reader.position;
  const std::size_t end = first_rule_byte(start, std::min(rest, max_line_piece));
  std::size_t used = 0;
  if (end == max_line_piece) {
    used = end;
  } else if (end < rest && start[end] == '\n') {
    used = end + 1;
  } else if (end + 1 < rest && start[end] == carriage_return && start[end + 1] == '\n') {
    start[end] = '\n';
    used = end + 2;
  } else {
    const bool read_any = read_line_by_characters(reader, storage);
    line = storage;
    return read_any;
  }
  line = std::string_view(start, end == max_line_piece ? end : end + 1);
  reader.position += used;
  return true;
}

bool read_text_line(TextReader& reader, std::string& line, PieceOrigin& origin) {
  if (read_line_by_characters(reader, line, &origin)) {
    return true;
  }
  line.clear();
  origin.places.clear();
  return false;
}
