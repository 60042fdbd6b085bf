#include "text/text_reader.h"

#include <algorithm>

#include "platform/platform.h"
#include "text/byte_blocks.h"

namespace {

constexpr std::size_t chunk_size = 1 << 16;
constexpr int end_of_file = -1;
constexpr int read_failure = -2;
constexpr char carriage_return = '\r';
constexpr char eof_marker = 0x1A;

// Next raw byte of the file, end_of_file, or read_failure.
int next_byte(TextReader& reader) {
  if (reader.position == reader.filled) {
    if (reader.at_end || reader.error) {
      return reader.error ? read_failure : end_of_file;
    }
    reader.buffer.resize(chunk_size);
    reader.filled = std::fread(reader.buffer.data(), 1, chunk_size, reader.file);
    reader.position = 0;
    if (reader.filled == 0) {
      if (std::ferror(reader.file)) {
        reader.error = true;
        return read_failure;
      }
      reader.at_end = true;
      return end_of_file;
    }
  }
  return static_cast<unsigned char>(reader.buffer[reader.position++]);
}

// Next character in text mode: one carriage return is dropped and the byte
// after it taken in its place; 0x1A is the end of the file.
int next_text_char(TextReader& reader) {
  int c = next_byte(reader);
  if (c == carriage_return) {
    c = next_byte(reader);
  }
  if (c == eof_marker) {
    reader.eof = true;
    return end_of_file;
  }
  return c;
}

// A NUL byte is delivered unchanged too, but it ends the line's text, so
// it is taken on its own to note where.
bool is_ordinary(char c) {
  return c != '\n' && c != carriage_return && c != eof_marker && c != '\0';
}

// The number of bytes at the reading position, at most `limit`, that are
// already in the buffer and that need no rule of their own: every byte but
// line feed, carriage return, 0x1A and NUL. All four are below 0x1B, so
// eight bytes at a time are passed over while none of them is.
std::size_t ordinary_run(const TextReader& reader, std::size_t limit) {
  const std::size_t available = std::min(limit, reader.filled - reader.position);
  if (available == 0) {
    return 0;
  }
  const char* const start = reader.buffer.data() + reader.position;
  const char* const end = start + available;
  const char* p = start;
  while (true) {
    while (end - p >= static_cast<std::ptrdiff_t>(sizeof(ByteBlock)) &&
           !has_byte_below(load_block(p), 0x1B)) {
      p += sizeof(ByteBlock);
    }
    // A block with a low byte, or the last few bytes: one by one. A low byte
    // that is ordinary, such as a tab, sends the search back to blocks.
    const char* const block_end = std::min(p + sizeof(ByteBlock), end);
    while (p < block_end && is_ordinary(*p)) {
      ++p;
    }
    if (p < block_end || p == end) {
      return static_cast<std::size_t>(p - start);
    }
  }
}

}  // namespace

bool open_text_file(const std::string& path, TextReader& reader) {
  reader = TextReader{};
  reader.file = platform::open_for_reading(path);
  return reader.file != nullptr;
}

void close_text_file(TextReader& reader) {
  if (reader.file != nullptr) {
    std::fclose(reader.file);
    reader.file = nullptr;
  }
}

std::size_t text_file_size(const TextReader& reader) {
  if (reader.file == nullptr) {
    return 0;
  }
  const long here = std::ftell(reader.file);
  if (here < 0 || std::fseek(reader.file, 0, SEEK_END) != 0) {
    return 0;
  }
  const long end = std::ftell(reader.file);
  if (std::fseek(reader.file, here, SEEK_SET) != 0 || end < 0) {
    return 0;
  }
  return static_cast<std::size_t>(end);
}

bool read_text_line(TextReader& reader, std::string& line) {
  line.clear();
  // Each call starts with clean end-of-file and error states of its own;
  // an earlier read error stays recorded.
  const bool had_error = reader.error;
  reader.eof = false;
  bool failed = false;
  std::size_t first_nul = std::string::npos;
  while (line.size() < max_line_piece) {
    // The bytes up to the next one that needs a rule of its own are taken
    // from the buffer as a whole; that byte, and a buffer to be refilled,
    // go through next_text_char.
    const std::size_t run = ordinary_run(reader, max_line_piece - line.size());
    if (run > 0) {
      line.append(reader.buffer.data() + reader.position, run);
      reader.position += run;
      continue;
    }
    // The usual line end, carriage return and line feed, when both are in
    // the buffer: the line feed ends the line, as next_text_char gives it.
    const std::size_t rest = reader.filled - reader.position;
    const char* const next = reader.buffer.data() + reader.position;
    const std::size_t line_end = rest >= 1 && next[0] == '\n'                                 ? 1
                                 : rest >= 2 && next[0] == carriage_return && next[1] == '\n' ? 2
                                                                                              : 0;
    if (line_end > 0) {
      line.push_back('\n');
      reader.position += line_end;
      break;
    }
    const int c = next_text_char(reader);
    if (c == read_failure) {
      failed = true;
      break;
    }
    if (c == end_of_file) {
      reader.eof = true;
      break;
    }
    if (c == '\0' && first_nul == std::string::npos) {
      first_nul = line.size();
    }
    line.push_back(static_cast<char>(c));
    if (c == '\n') {
      break;
    }
  }
  reader.error = reader.error || had_error;
  if (failed) {
    line.clear();
    return false;
  }
  const bool read_any = !line.empty();
  // A text ends at its first NUL byte: what follows it in the same piece is
  // not part of the line, so no NUL ever reaches a field or an output file.
  if (first_nul != std::string::npos) {
    line.resize(first_nul);
  }
  return read_any;
}

bool read_text_line(TextReader& reader, std::string_view& line, std::string& storage) {
  // A line of ordinary bytes that ends in the buffer with a line feed, or
  // with a carriage return and a line feed, or that fills a whole piece, is
  // delivered where it lies: the carriage return is dropped by putting the
  // line feed in its place. Any other line is read byte by byte.
  const std::size_t run = ordinary_run(reader, max_line_piece);
  char* const start = reader.buffer.data() + reader.position;
  const std::size_t rest = reader.filled - reader.position - run;
  std::size_t used = 0;
  if (run == max_line_piece) {
    used = run;
  } else if (rest >= 1 && start[run] == '\n') {
    used = run + 1;
  } else if (rest >= 2 && start[run] == carriage_return && start[run + 1] == '\n') {
    start[run] = '\n';
    used = run + 2;
  } else {
    const bool read_any = read_text_line(reader, storage);
    line = storage;
    return read_any;
  }
  reader.eof = false;
  reader.position += used;
  line = std::string_view(start, run == max_line_piece ? run : run + 1);
  return true;
}
