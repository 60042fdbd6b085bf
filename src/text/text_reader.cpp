#include "text/text_reader.h"

#include <cstring>

#include "platform/platform.h"
#include "text/text_bytes.h"

// The usual line's way, sixteen bytes at a time, is in the header, with
// the invariants it keeps; every other line is read here, character by
// character (read_line_by_characters).

namespace {

using text_bytes::carriage_return;
using text_bytes::eof_marker;
using text_bytes::line_feed;

using text_reading::longest_usual_line;
using text_reading::search_room;
constexpr std::size_t buffer_size = longest_usual_line + text_read_size + search_room;

constexpr int end_of_file = -1;
constexpr int read_failure = -2;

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
    if (c == line_feed) {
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

namespace text_reading {

bool read_line_after_refill(TextReader& reader, std::string_view& line, std::string& storage) {
  if (reader.filled - reader.position < longest_usual_line && can_read_more(reader)) {
    read_more(reader);
  }
  if (take_usual_line(reader, line)) {
    return true;
  }
  const bool read_any = read_line_by_characters(reader, storage);
  line = storage;
  return read_any;
}

}  // namespace text_reading

bool read_text_line(TextReader& reader, std::string& line, PieceOrigin& origin) {
  if (read_line_by_characters(reader, line, &origin)) {
    return true;
  }
  line.clear();
  origin.places.clear();
  return false;
}
