#include "text/text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/plain_text_reading.h"
#include "support/text_input.h"

namespace {

struct ReadAll {
  std::vector<std::string> lines;
  bool read_error = false;
};

// The three ways to read a line: into a text, as a view, or into a text
// with the account of where its characters came from.
enum class LineKind { text, view, with_origin };

// Is the account of a piece true: each character the byte at its place,
// the places in order?
bool origin_fits(const std::string& piece, const PieceOrigin& origin) {
  if (origin.places.size() != piece.size()) {
    return false;
  }
  for (std::size_t k = 0; k < piece.size(); ++k) {
    if (origin.places[k] >= origin.raw.size() || origin.raw[origin.places[k]] != piece[k] ||
        (k > 0 && origin.places[k] <= origin.places[k - 1])) {
      return false;
    }
  }
  return true;
}

// Reads all lines, the way the program's loops do: until read_text_line
// delivers nothing. With their origins, `raw` gets every piece's bytes.
ReadAll read_all_of(TextReader reader, LineKind kind, std::string* raw = nullptr) {
  ReadAll result;
  if (reader.file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return result;
  }
  std::string line;
  std::string_view view;
  PieceOrigin origin;
  const auto read = [&] {
    switch (kind) {
      case LineKind::text:
        return read_text_line(reader, line);
      case LineKind::view:
        return read_text_line(reader, view, line);
      case LineKind::with_origin:
        return read_text_line(reader, line, origin);
    }
    return false;
  };
  while (read()) {
    result.lines.emplace_back(kind == LineKind::view ? view : std::string_view(line));
    if (kind == LineKind::with_origin) {
      EXPECT_TRUE(origin_fits(line, origin)) << "piece " << result.lines.size();
      if (raw != nullptr) {
        *raw += origin.raw;
      }
    }
  }
  result.read_error = ended_in_read_error(reader);
  close_text_file(reader);
  return result;
}

constexpr LineKind every_kind[] = {LineKind::text, LineKind::view, LineKind::with_origin};

ReadAll read_all(const std::string& bytes, LineKind kind = LineKind::text) {
  return read_all_of(reader_over(bytes), kind);
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

std::string repeated(char c, std::size_t n) {
  return std::string(n, c);
}

TEST(TextReader, DeliversLinesByTheTextModeRules) {
  const std::string a254 = repeated('a', 254);
  const ReaderCase cases[] = {
      {"empty file", "", {}},
      {"plain lines", "one\ntwo\n", {"one\n", "two\n"}},
      {"last line without line feed", "one\ntwo", {"one\n", "two"}},
      {"carriage return dropped", "one\r\ntwo\r\n", {"one\n", "two\n"}},
      {"second of two carriage returns kept", "a\r\r\nb\n", {"a\r\n", "b\n"}},
      {"carriage return at the very end", "abc\r", {"abc"}},
      {"carriage return before eof marker", "x\r\x1a", {"x"}},
      {"closing eof marker gives no line", "last\r\n\x1a", {"last\n"}},
      {"eof marker inside a line ends it",
       std::string("ab\x1a"
                   "cd\n"),
       {"ab", "cd\n"}},
      {"eof marker at the start of a line ends reading",
       "ab\n\x1a"
       "more\n",
       {"ab\n"}},
      {"nothing after a leading eof marker",
       "\x1a"
       "rest\n",
       {}},
      {"254 characters and a line feed", a254 + "\n", {a254, "\n"}},
      {"long line in pieces",
       repeated('b', 300) + "\n",
       {repeated('b', 254), repeated('b', 46) + "\n"}},
      {"empty lines", "\n\n", {"\n", "\n"}},
      {"bytes kept as they are", "a\x01\xff\n", {"a\x01\xff\n"}},
      {"a NUL byte ends the text of its line", std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},
      {"a line that starts with a NUL byte is empty, not the end",
       std::string("\0x\nlast\n", 8),
       {"", "last\n"}},
      {"a NUL byte ends only its own piece of a long line",
       repeated('c', 250) + std::string("\0", 1) + "ddd" + "tail\n",
       {repeated('c', 250), "tail\n"}},
  };
  for (const LineKind kind : every_kind) {
    for (const ReaderCase& c : cases) {
      const ReadAll result = read_all(c.bytes, kind);
      EXPECT_EQ(result.lines, c.lines) << c.name;
      EXPECT_FALSE(result.read_error) << c.name;
    }
  }
}

// The account of a piece: the bytes it took from the file, those the text
// rules leave out among them, and the place there of each character.
TEST(TextReader, TellsWhereEachCharacterOfAPieceCameFrom) {
  struct Piece {
    std::string text;
    std::string raw;
    std::vector<std::size_t> places;
  };
  const struct {
    const char* name;
    std::string bytes;
    std::vector<Piece> pieces;
  } cases[] = {
      {"carriage return and line feed", "ab\r\n", {{"ab\n", "ab\r\n", {0, 1, 3}}}},
      {"lone carriage return", "a\rb\n", {{"ab\n", "a\rb\n", {0, 2, 3}}}},
      {"two carriage returns: the second is kept", "a\r\rb", {{"a\rb", "a\r\rb", {0, 2, 3}}}},
      {"NUL: the bytes after it are taken too",
       std::string("ab\0c\rd\nx", 8),
       {{"ab", std::string("ab\0c\rd\n", 7), {0, 1}}, {"x", "x", {0}}}},
      {"end-of-file mark inside a line",
       "ab\x1a"
       "c\n",
       {{"ab", "ab\x1a", {0, 1}}, {"c\n", "c\n", {0, 1}}}},
      {"a carriage return before the end", "ab\r", {{"ab", "ab\r", {0, 1}}}},
      {"long line",
       repeated('a', 255) + "\r\n",
       {{repeated('a', 254), repeated('a', 254), {}}, {"a\n", "a\r\n", {0, 2}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader = reader_over(c.bytes);
    ASSERT_NE(reader.file, nullptr);
    std::string line;
    PieceOrigin origin;
    for (const Piece& piece : c.pieces) {
      ASSERT_TRUE(read_text_line(reader, line, origin));
      EXPECT_EQ(line, piece.text);
      EXPECT_EQ(origin.raw, piece.raw);
      if (!piece.places.empty()) {
        EXPECT_EQ(origin.places, piece.places);
      }
    }
    EXPECT_FALSE(read_text_line(reader, line, origin));
    EXPECT_FALSE(ended_in_read_error(reader));
    close_text_file(reader);
  }
}

// Random bytes made to meet every rule of the reader often: lines of every
// length around the piece size, carriage returns alone, in pairs and in
// runs (a line of many can take more bytes of the file than a buffer end
// leaves), NUL anywhere, now and then a 0x1A inside a line (one where a
// line begins would end the reading), other low bytes that are ordinary,
// and bytes from 0x80 up; every other text ends with a 0x1A.
std::string random_text(std::mt19937& random, std::size_t size) {
  const std::string odd = std::string("\r\n\0\t\x01\x19\x1b\x80\xff", 9);
  std::string bytes;
  while (bytes.size() < size) {
    const auto kind = random() % 20;
    const std::size_t length = kind < 3   ? 250 + random() % 8
                               : kind < 5 ? random() % 600
                                          : random() % 90;
    for (std::size_t k = 0; k < length; ++k) {
      bytes +=
          random() % 40 == 0 ? odd[random() % odd.size()] : static_cast<char>('a' + random() % 26);
      if (random() % 20000 == 0) {
        bytes +=
            "\x1a"
            "y";
      }
    }
    if (kind == 5) {
      bytes.append(random() % 300, '\r');
    }
    const auto end = random() % 10;
    bytes += end < 5 ? "\r\n" : end < 8 ? "\n" : end < 9 ? "\r" : "";
  }
  if (random() % 2 == 0) {
    bytes += '\x1a';
  }
  return bytes;
}

// Filler lines of `size` bytes, and the lines they are read as.
struct Filler {
  std::string bytes;
  std::vector<std::string> lines;
};

Filler filler_of(std::size_t size) {
  Filler filler;
  while (filler.bytes.size() < size) {
    const std::string line =
        std::string(std::min<std::size_t>(70, size - filler.bytes.size() - 1), 'f') + "\n";
    filler.bytes += line;
    filler.lines.push_back(line);
  }
  return filler;
}

// Both ways of reading give what the rules give, byte by byte, on random
// texts that span several buffers.
TEST(TextReader, AgreesWithThePlainReadingOnRandomTexts) {
  std::mt19937 random(7);
  for (int round = 0; round < 4; ++round) {
    const std::string bytes = random_text(random, 3 * text_read_size / 2 + random() % 5000);
    const test_support::PlainReading expected = test_support::plain_reading(bytes);
    ASSERT_GT(expected.lines.size(), 100u);
    for (const LineKind kind : every_kind) {
      const ReadAll result = read_all(bytes, kind);
      ASSERT_EQ(result.lines, expected.lines) << "round " << round;
      EXPECT_FALSE(result.read_error);
    }
    // The pieces took the file's bytes up to where the reading ended: its
    // end, or an end-of-file mark that begins a line.
    std::string raw;
    read_all_of(reader_over(bytes), LineKind::with_origin, &raw);
    ASSERT_EQ(bytes.compare(0, raw.size(), raw), 0) << "round " << round;
    const std::string rest = bytes.substr(raw.size());
    EXPECT_TRUE(rest.empty() || rest[0] == '\x1a' || rest.compare(0, 2, "\r\x1a") == 0)
        << "round " << round;
  }
}

// Whatever lies where the first read of the file ends: every kind of line
// end and rule byte, at every place around it, and lines that take more
// bytes than the buffer holds there.
TEST(TextReader, AgreesWithThePlainReadingAtTheEndOfAFirstRead) {
  const std::string a254(254, 'a');
  const std::string tails[] = {
      "x\r\ny\n",
      "x\r\r\ny\n",
      "\r\n\r\n",
      std::string("ab\0cd\n", 6),
      "ab\x1a"
      "cd\n",
      "\x1a"
      "rest\n",
      a254 + "\r\n",
      a254 + "\n",
      a254 + "b\n",
      a254 + "\r",
      std::string(300, '\r') + "z\n",
      "x\ry\rz\n" + std::string(260, 'r') + "\n",
  };
  const std::size_t places_before_the_end[] = {1,   2,   3,   8,   37,  100, 200, 253, 254, 255,
                                               256, 257, 258, 300, 400, 500, 508, 509, 510, 511};
  // The tail's first byte `before` bytes before the end of the first read:
  // the buffer is refilled before the tail, at it, or while a line of it is
  // read byte by byte. What follows the filler is read as if it were the
  // whole file.
  for (const std::size_t before : places_before_the_end) {
    const Filler filler = filler_of(text_read_size - before);
    for (const std::string& tail : tails) {
      std::vector<std::string> expected = filler.lines;
      for (const std::string& line : test_support::plain_reading(tail + "end\n").lines) {
        expected.push_back(line);
      }
      const std::string bytes = filler.bytes + tail + "end\n";
      for (const LineKind kind : every_kind) {
        ASSERT_EQ(read_all(bytes, kind).lines, expected)
            << "tail of " << tail.size() << " bytes, " << before << " before the end";
      }
    }
  }
}

#ifdef __GLIBC__
// A read error part-way: the lines before it arrive, the line it cuts
// short does not, and the reading ends in an error rather than at the end
// of the file (unless a 0x1A ended it before), wherever the error comes: in
// a line, right after a carriage return or a line feed, at a buffer's end,
// at the end of the data.
TEST(TextReader, AReadErrorPartWayKeepsTheLinesBeforeIt) {
  std::mt19937 random(11);
  // Texts of a few thousand bytes, failing anywhere, and one longer than a
  // read, failing around the end of the first read and at its own end.
  std::vector<std::pair<std::string, std::vector<std::size_t>>> texts;
  for (int round = 0; round < 30; ++round) {
    const std::string bytes = random_text(random, 1 + random() % 5000);
    std::vector<std::size_t> failures = {0, 1, bytes.size(), bytes.size() - 1};
    for (int k = 0; k < 20; ++k) {
      failures.push_back(random() % bytes.size());
      const std::size_t line_end = bytes.find_first_of("\r\n", random() % bytes.size());
      if (line_end != std::string::npos) {
        failures.push_back(line_end);
        failures.push_back(line_end + 1);
      }
    }
    texts.emplace_back(bytes, failures);
  }
  const std::string long_text = random_text(random, text_read_size + 3000);
  texts.emplace_back(
      long_text, std::vector<std::size_t>{text_read_size - 300, text_read_size - 1, text_read_size,
                                          text_read_size + 1, long_text.size()});
  for (const auto& [bytes, failures] : texts) {
    for (const std::size_t fail_at : failures) {
      const test_support::PlainReading expected = test_support::plain_reading(bytes, fail_at);
      for (const LineKind kind : every_kind) {
        const ReadAll result = read_all_of(failing_reader_over(bytes, fail_at), kind);
        ASSERT_EQ(result.lines, expected.lines) << "failing at " << fail_at;
        ASSERT_EQ(result.read_error, expected.read_error) << "failing at " << fail_at;
      }
    }
  }
}
#endif

#ifdef __GLIBC__
// The system's text of the failure is kept for the reason line.
TEST(TextReader, AReadErrorKeepsTheSystemsReason) {
  TextReader reader = failing_reader_over(std::string(3000, 'x') + "\n", 1000);
  std::string line;
  while (read_text_line(reader, line)) {
  }
  EXPECT_TRUE(ended_in_read_error(reader));
  EXPECT_EQ(reader.failure, "Input/output error");
  close_text_file(reader);
}
#endif

// The raw bytes are handed on as they are read, before any rule applies:
// every byte of the file once, in order, in the blocks of the reads,
// whatever the lines hold (carriage returns, NUL, long lines) and wherever
// a block ends.
TEST(TextReader, HandsOnEveryRawByteOnce) {
  std::mt19937 random(5);
  const std::string sizes_around_a_read[] = {"",
                                             "x",
                                             random_text(random, text_read_size - 1),
                                             random_text(random, text_read_size),
                                             random_text(random, text_read_size + 1),
                                             random_text(random, 3 * text_read_size + 77)};
  for (std::string bytes : sizes_around_a_read) {
    // Without 0x1A, which can end the reading before the end of the file.
    std::replace(bytes.begin(), bytes.end(), '\x1a', 'y');
    for (const LineKind kind : every_kind) {
      TextReader reader = reader_over(bytes);
      std::string raw;
      std::size_t blocks = 0;
      const auto take = [&raw, &blocks](std::string_view block) {
        raw.append(block);
        ++blocks;
      };
      reader.raw_bytes = take;
      read_all_of(reader, kind);
      EXPECT_TRUE(raw == bytes) << bytes.size() << " bytes, " << raw.size() << " handed on";
      EXPECT_EQ(blocks, (bytes.size() + text_read_size - 1) / text_read_size) << bytes.size();
    }
  }
}

TEST(TextReader, FileThatCannotBeOpened) {
  TextReader reader;
  EXPECT_FALSE(open_text_file("no such directory/no such file", reader));
  EXPECT_FALSE(reader.failure.empty());
  EXPECT_FALSE(open_text_file("", reader));
  EXPECT_FALSE(reader.failure.empty());
}

#ifndef _WIN32
TEST(TextReader, ReadErrorIsToldApartFromEndOfFile) {
  // A directory opens on POSIX but cannot be read.
  TextReader reader;
  ASSERT_TRUE(open_text_file(std::filesystem::temp_directory_path().string(), reader));
  std::string line = "stale";
  EXPECT_FALSE(read_text_line(reader, line));
  EXPECT_TRUE(line.empty());
  EXPECT_TRUE(ended_in_read_error(reader));
  EXPECT_EQ(reader.failure, "Is a directory");
  EXPECT_FALSE(read_text_line(reader, line));
  EXPECT_TRUE(ended_in_read_error(reader));
  close_text_file(reader);
}
#endif

}  // namespace
