/*
 * Checks the text helpers that skip, lowercase, search and split lines, mostly by running a table
 * of cases through one call and comparing the result. A failed case prints its text and the loop
 * goes on, so one run shows each row that is wrong. Some helpers write into the text they are
 * given and others return views into it, so those tests keep the text in a string that outlives
 * the call and check its bytes as well as the result.
 */
#include "text/primitives.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A mark counts wherever it stands in the line, not just at the start. A line opening with # is
// kept, and so is an empty one.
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

// Only the bytes given change, whatever their number.
TEST(LowerInPlace, EveryLengthAsByteByByte) {
  // The fixed seed gives the same bytes on each run, so a failing length can be reproduced.
  std::mt19937 random(13);
  // Lengths 0 to 40 take in the empty text and sizes on both sides of each multiple of eight, such
  // as 7, 8 and 9.
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      // The cast keeps the low byte of the random number, so zero bytes and bytes above 0x7F can
      // occur too.
      text += static_cast<char>(random());
    }
    std::string expected = text;
    for (char& c : expected) {
      c = lower_ascii(c);
    }
    // Lowercased inside a longer text, whose bytes around it must stay.
    std::string around = "ABC" + text + "XYZ";
    // The end is exclusive. The neighbours are capitals, so a write one byte too far would turn
    // the X into x and fail the comparison.
    lower_in_place(around.data() + 3, around.data() + 3 + length);
    EXPECT_EQ(around, "ABC" + expected + "XYZ") << "length " << length;
  }
}

TEST(LowerContains, LowercasesInPlaceThenSearches) {
  const struct {
    const char* text;
    const char* needle;
    bool found;
    // The text expected after the call, which is lowercased even when the needle is not found.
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
  // The span covers 3 of the 7 bytes, so DEF must keep its capitals.
  TextSpan first{text.data(), 3};
  EXPECT_TRUE(lower_contains(first, "abc"));
  EXPECT_EQ(text, "abc,DEF");
}

TEST(Contains, ByteForByteOrWithTheTextReadAsLowercase) {
  const struct {
    const char* text;
    const char* needle;
    bool byte_for_byte;
    bool lowercased;
  } cases[] = {
      {"ibn:host.example", "ibn:", true, true},
      {"IBN:Host.Example", "ibn:", false, true},
      {"IBN:Host.Example", "IBN:", true, false},  // an uppercase needle never occurs lowercased
      {"Region", "region", false, true},
      {"xRegio", "region", false, false},
      {"Hub", "hub", false, true},
      {"", "", true, true},
      {"Zone", "", true, true},
      {"", "x", false, false},
      {"ab", "abc", false, false},
      {"\xc4Z", "\xe4z", false, false},  // only A to Z have a lowercase form
      {"aaab", "aab", true, true},       // a start that fails part-way is tried again later
  };
  for (const auto& c : cases) {
    EXPECT_EQ(contains(c.text, c.needle), c.byte_for_byte) << c.text << " / " << c.needle;
    EXPECT_EQ(contains_lowercased(c.text, c.needle), c.lowercased) << c.text << " / " << c.needle;
  }
  EXPECT_TRUE(starts_with_lowercased("IBN:host", "ibn"));
  EXPECT_TRUE(starts_with_lowercased("IBN", ""));
  EXPECT_FALSE(starts_with_lowercased("IB", "ibn"));
  EXPECT_FALSE(starts_with_lowercased("xIBN", "ibn"));
}

TEST(SplitFields, RunsOfDelimitersSeparateNonEmptyFields) {
  // With runs of 13 and fields of 19, the last case has fields at 13 to 32, 45 to 64 and 65 to 84,
  // ends exclusive.
  const std::string long_field(19, 'x');
  const std::string long_run(13, ',');
  const struct {
    std::string text;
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
      {"nodescan ibn,ina", "\n\t ", {"nodescan", "ibn,ina"}},
      {"a b", "", {"a b"}},
      {long_run + long_field + long_run + long_field + "," + long_field,
       ",",
       {long_field, long_field, long_field}},
  };
  for (const auto& c : cases) {
    // The old element must be gone after the call; for ",,," the expected list is empty, so a
    // leftover would fail.
    std::vector<std::string_view> fields = {"stale"};
    split_fields(c.text, c.delimiters, fields);
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.fields) << c.text;
    for (const std::string_view f : fields) {
      EXPECT_TRUE(f.data() >= c.text.data() && f.data() + f.size() <= c.text.data() + c.text.size())
          << "a view into the text";
    }
  }
}

// The field at or after a place, as the scanner takes a line's first two
// fields: leading delimiters skipped, empty at the end.
TEST(FieldFrom, TheFieldAtOrAfterAPlace) {
  const auto comma_or_line_feed = [](char c) { return c == ',' || c == '\n'; };
  const std::string_view line = ",,Host,999\n";
  const std::string_view keyword = field_from(line, 0, comma_or_line_feed);
  EXPECT_EQ(keyword, "Host");
  // The keyword ends at place 6, on a comma, which is skipped to reach 999.
  EXPECT_EQ(field_from(line, end_within(line, keyword), comma_or_line_feed), "999");
  // A start inside a field is not moved back to the field's beginning.
  EXPECT_EQ(field_from(line, 3, comma_or_line_feed), "ost");
  EXPECT_EQ(field_from(line, line.size() - 1, comma_or_line_feed), "");
  EXPECT_EQ(field_from(line, line.size(), comma_or_line_feed), "");
  EXPECT_EQ(field_from("\n", 0, comma_or_line_feed), "");
}

// Tabs, line feeds, vertical tabs, form feeds and carriage returns separate words as spaces do; a
// missing second word gives an empty result.
TEST(SecondWord, TheWordAfterTheFirst) {
  const struct {
    const char* text;
    const char* second;
  } cases[] = {
      {"nodelist", ""},
      {"  a\tb c", "b"},
      {"domainname fidonet extra words\n", "fidonet"},
      {"binkdout c:\\my files\\nodes.inc", "c:\\my"},
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"x \v\f\r", ""},
      {"ibn host.example 24554", "host.example"},
      {"\v\fa\rb\n", "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(second_word(c.text), c.second) << c.text;
  }
}

TEST(ColonsToSpaces, EveryColon) {
  std::string text = "ina:host.example:24554";
  colons_to_spaces(span_of(text));
  EXPECT_EQ(text, "ina host.example 24554");
}

}  // namespace
