#include "text/primitives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> texts_of(const std::vector<TextSpan>& fields) {
  std::vector<std::string> texts;
  for (const TextSpan& f : fields) {
    texts.emplace_back(f.view());
  }
  return texts;
}

TEST(IsSkippedLine, SemicolonOrPercentAnywhere) {
  const struct {
    const char* text;
    bool skipped;
  } cases[] = {
      {";A comment\n", true},
      {"nodelist c:\\new\\nodelist ; newest\n", true},
      {"100% sure\n", true},
      {",123,Some_BBS,Town\n", false},
      {"", false},
      {"# binkd comment\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_skipped_line(c.text), c.skipped) << c.text;
  }
}

// Eight bytes at a time, the last block overlapping the one before it.
TEST(LowerInPlace, EveryLengthAsByteByByte) {
  std::mt19937 random(13);
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += static_cast<char>(random());
    }
    std::string expected = text;
    for (char& c : expected) {
      c = lower_ascii(c);
    }
    // Lowercased inside a longer text, whose bytes around it must stay.
    std::string around = "ABC" + text + "XYZ";
    lower_in_place(around.data() + 3, around.data() + 3 + length);
    EXPECT_EQ(around, "ABC" + expected + "XYZ") << "length " << length;
  }
}

TEST(LowerContains, LowercasesInPlaceThenSearches) {
  const struct {
    const char* text;
    const char* needle;
    bool found;
    const char* after;
  } cases[] = {
      {"Hub", "hub", true, "hub"},
      {"Hub", "Hub", false, "hub"},
      {"IBN:Host.Example", "ibn:", true, "ibn:host.example"},
      {"ZONE", "", true, "zone"},
      {"", "", true, ""},
      {"", "x", false, ""},
      {"\xc4Z[@", "z", true, "\xc4z[@"},  // only A to Z change
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(lower_contains(text, c.needle), c.found) << c.text << " / " << c.needle;
    EXPECT_EQ(text, c.after) << c.text;
  }
}

TEST(LowerContains, ChangesOnlyTheSpanGiven) {
  std::string text = "ABC,DEF";
  TextSpan first{text.data(), 3};
  EXPECT_TRUE(lower_contains(first, "abc"));
  EXPECT_EQ(text, "abc,DEF");
}

TEST(SplitFields, RunsOfDelimitersSeparateNonEmptyFields) {
  const struct {
    const char* text;
    const char* delimiters;
    std::vector<std::string> fields;
  } cases[] = {
      {",,123,,Name", ",", {"123", "Name"}},
      {"Host,999,Net_999\n", ",", {"Host", "999", "Net_999\n"}},
      {"Host,999,Net_999\n", ",\n", {"Host", "999", "Net_999"}},
      {"2:999/1 ,1,A B,C", ", ", {"2:999/1", "1", "A", "B", "C"}},
      {",,,", ",", {}},
      {"", ",", {}},
      {"  nodescan ibn\tina\n", "\n\t ", {"nodescan", "ibn", "ina"}},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    std::vector<TextSpan> fields;
    split_fields(text, c.delimiters, fields);
    EXPECT_EQ(texts_of(fields), c.fields) << c.text;
  }
}

TEST(SplitFields, MarksTheFirstDelimiterAfterEachField) {
  std::string text = ",,123,,Name,";
  std::vector<TextSpan> fields;
  split_fields(text, ",", fields);
  EXPECT_EQ(text, std::string(",,123\0,Name\0", 12));
}

TEST(SplitFields, FieldsAreWritableViews) {
  std::string text = "A,B";
  std::vector<TextSpan> fields;
  split_fields(text, ",", fields);
  ASSERT_EQ(fields.size(), 2u);
  lower_contains(fields[1], "b");
  colons_to_spaces(fields[0]);
  EXPECT_EQ(text, std::string("A\0b", 3));
  EXPECT_EQ(field_at(fields, 1).view(), "b");
  EXPECT_TRUE(field_at(fields, 2).view().empty());
}

// split_fields looks at eight bytes at a time for a few delimiters and byte
// by byte for more: both must give, for texts of every length, fields and
// delimiter marks exactly as a plain reading byte by byte does, wherever
// the fields and runs of delimiters fall against the eight-byte steps, and
// wherever a split limited to a number of fields stops.
struct Split {
  std::vector<std::pair<std::size_t, std::size_t>> fields;  // offset and size
  std::string marked;                                       // the text afterwards
};

// The rule read literally: skip delimiters, take the field up to the next
// delimiter, mark that delimiter with a NUL byte; stop after `most` fields.
Split plain_split(std::string text, std::string_view delimiters, std::size_t most = SIZE_MAX) {
  Split result;
  const auto is_delimiter = [delimiters](char c) {
    return delimiters.find(c) != std::string_view::npos;
  };
  std::size_t i = 0;
  while (i < text.size() && result.fields.size() < most) {
    while (i < text.size() && is_delimiter(text[i])) {
      ++i;
    }
    if (i == text.size()) {
      break;
    }
    const std::size_t start = i;
    while (i < text.size() && !is_delimiter(text[i])) {
      ++i;
    }
    result.fields.emplace_back(start, i - start);
    if (i < text.size()) {
      text[i++] = '\0';
    }
  }
  result.marked = text;
  return result;
}

Split program_split(std::string text, std::string_view delimiters, std::size_t most = SIZE_MAX) {
  std::vector<TextSpan> fields;
  split_fields(text, delimiters, fields, most);
  Split result;
  for (const TextSpan& f : fields) {
    result.fields.emplace_back(static_cast<std::size_t>(f.data - text.data()), f.size);
  }
  result.marked = text;
  return result;
}

TEST(SplitFields, EveryLengthAndPlacementAsByteByByte) {
  // Bytes that are delimiters in some sets and not in others, a NUL, a
  // byte from 0x80 up and 0x7F, which a word-wide test must not confuse.
  const std::string alphabet = std::string("a,, \n\t;Z\x7F\xE4", 10) + std::string(1, '\0');
  const std::vector<std::string> delimiter_sets = {
      ",", ", \n", "\n\t ", std::string(",\0", 2), std::string(", \n\t;", 5), "\xE4"};
  std::mt19937 random(20240101);
  for (const std::string& delimiters : delimiter_sets) {
    for (std::size_t length = 0; length <= 40; ++length) {
      for (int round = 0; round < 60; ++round) {
        std::string text;
        for (std::size_t k = 0; k < length; ++k) {
          text += alphabet[random() % alphabet.size()];
        }
        for (const std::size_t most : {SIZE_MAX, std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
          const Split expected = plain_split(text, delimiters, most);
          const Split actual = program_split(text, delimiters, most);
          ASSERT_EQ(actual.fields, expected.fields)
              << "length " << length << " set " << delimiters << " most " << most;
          ASSERT_EQ(actual.marked, expected.marked)
              << "length " << length << " set " << delimiters << " most " << most;
        }
      }
    }
  }
}

TEST(SplitFields, LongFieldsAndLongRunsOfDelimiters) {
  const std::string field(19, 'x');
  const std::string run(13, ',');
  const std::string text = run + field + run + field + "," + field;
  const Split expected = plain_split(text, ",");
  ASSERT_EQ(expected.fields.size(), 3u);
  EXPECT_EQ(program_split(text, ",").fields, expected.fields);
  EXPECT_EQ(program_split(text, ",").marked, expected.marked);
}

TEST(FirstTwoWords, CountsAndLeavesAbsentWordsAlone) {
  const struct {
    const char* text;
    int count;
    const char* first;
    const char* second;
  } cases[] = {
      {"nodelist", 1, "nodelist", "unchanged"},
      {"  a\tb c", 2, "a", "b"},
      {"domainname fidonet extra words\n", 2, "domainname", "fidonet"},
      {"", 0, "unchanged", "unchanged"},
      {" \t\n\v\f\r", 0, "unchanged", "unchanged"},
      {"ibn host.example 24554", 2, "ibn", "host.example"},
  };
  for (const auto& c : cases) {
    std::string first = "unchanged";
    std::string second = "unchanged";
    EXPECT_EQ(first_two_words(c.text, first, second), c.count) << c.text;
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
  }
  EXPECT_EQ(second_word("binkdout"), "");
  EXPECT_EQ(second_word("binkdout c:\\my files\\nodes.inc"), "c:\\my");
}

TEST(ColonsToSpaces, EveryColon) {
  std::string text = "ina:host.example:24554";
  colons_to_spaces(span_of(text));
  EXPECT_EQ(text, "ina host.example 24554");
}

}  // namespace
