#include "text/primitives.h"

#include <gtest/gtest.h>

#include <string>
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
