#include "text/text_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/text_input.h"

namespace {

struct ReadAll {
  std::vector<std::string> lines;
  bool read_error = false;
};

// The two ways to read a line: into a text, or as a view.
enum class LineKind { text, view };

// Feeds `bytes` through the reader, the way the program's loops do: until
// read_text_line delivers nothing.
ReadAll read_all(const std::string& bytes, LineKind kind = LineKind::text) {
  TextReader reader = reader_over(bytes);
  ReadAll result;
  if (reader.file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return result;
  }
  std::string line;
  std::string_view view;
  while (kind == LineKind::text ? read_text_line(reader, line)
                                : read_text_line(reader, view, line)) {
    result.lines.emplace_back(kind == LineKind::text ? std::string_view(line) : view);
  }
  result.read_error = ended_in_read_error(reader);
  close_text_file(reader);
  return result;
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
  for (const LineKind kind : {LineKind::text, LineKind::view}) {
    for (const ReaderCase& c : cases) {
      const ReadAll result = read_all(c.bytes, kind);
      EXPECT_EQ(result.lines, c.lines) << c.name;
      EXPECT_FALSE(result.read_error) << c.name;
    }
  }
}

TEST(TextReader, ViewsGiveTheSameLinesAsTexts) {
  // Lines of every length around the piece size, with every kind of line
  // end and the bytes that have rules of their own, across buffer
  // boundaries: a view must show exactly the text the other way reads.
  const std::string specials = std::string("\r\n\0\x1a", 4);
  std::mt19937 random(7);
  for (int round = 0; round < 6; ++round) {
    std::string bytes;
    while (bytes.size() < 200000) {
      bytes.append(random() % 300, static_cast<char>('a' + random() % 26));
      const auto pick = random() % 20;
      bytes += pick < 10 ? "\r\n" : pick < 17 ? "\n" : std::string(1, specials[random() % 3]);
    }
    if (round % 2 == 1) {
      bytes += '\x1a';
    }
    const ReadAll texts = read_all(bytes, LineKind::text);
    const ReadAll views = read_all(bytes, LineKind::view);
    ASSERT_GT(texts.lines.size(), 1000u);
    EXPECT_EQ(views.lines, texts.lines) << "round " << round;
  }
}

TEST(TextReader, LongInputAcrossBufferBoundaries) {
  // Enough lines to cross the reader's internal buffer several times, with
  // carriage returns standing right at arbitrary positions.
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string text = "line " + std::to_string(i);
    bytes += text + "\r\n";
    expected.push_back(text + "\n");
  }
  EXPECT_EQ(read_all(bytes).lines, expected);
}

TEST(TextReader, FileThatCannotBeOpened) {
  TextReader reader;
  EXPECT_FALSE(open_text_file("no such directory/no such file", reader));
  EXPECT_FALSE(open_text_file("", reader));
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
  EXPECT_FALSE(read_text_line(reader, line));
  EXPECT_TRUE(ended_in_read_error(reader));
  close_text_file(reader);
}
#endif

}  // namespace
