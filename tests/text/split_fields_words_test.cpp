// split_fields looks at eight bytes at a time for a few delimiters and byte
// by byte for more: both must give, for texts of every length, fields and
// delimiter marks exactly as a plain reading byte by byte does, wherever
// the fields and runs of delimiters fall against the eight-byte steps, and
// wherever a split limited to a number of fields stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/primitives.h"

namespace {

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

TEST(SplitFieldsWords, EveryLengthAndPlacementAsByteByByte) {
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

TEST(SplitFieldsWords, LongFieldsAndLongRunsOfDelimiters) {
  const std::string field(19, 'x');
  const std::string run(13, ',');
  const std::string text = run + field + run + field + "," + field;
  const Split expected = plain_split(text, ",");
  ASSERT_EQ(expected.fields.size(), 3u);
  EXPECT_EQ(program_split(text, ",").fields, expected.fields);
  EXPECT_EQ(program_split(text, ",").marked, expected.marked);
}

}  // namespace
