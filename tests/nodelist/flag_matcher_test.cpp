// The line test against its rules: a line with a semicolon or a percent
// sign anywhere is a comment line; any other line is flagged when its
// lowercased text contains a comma followed by one of the flags. The
// matcher tests a chunk of places at a time, only looks at the places
// where a flag's first byte, in either letter case, follows a comma; the
// rules read literally below must agree with it for every line and flag
// list.
#include "nodelist/flag_matcher.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text/primitives.h"

namespace {

LineKind rule(const std::string& line, const FlagList& flags) {
  if (line.find_first_of(";%") != std::string::npos) {
    return LineKind::comment;
  }
  std::string lowered = line;
  lower_in_place(lowered.data(), lowered.data() + lowered.size());
  for (const std::string& flag : flags) {
    if (lowered.find("," + flag) != std::string::npos) {
      return LineKind::flagged;
    }
  }
  return LineKind::plain;
}

std::string name_of(LineKind kind) {
  return kind == LineKind::comment ? "comment" : kind == LineKind::flagged ? "flagged" : "plain";
}

TEST(FlagMatcher, CommentsAndFieldsThatBeginWithAWantedFlag) {
  const LineKind comment = LineKind::comment;
  const LineKind flagged = LineKind::flagged;
  const LineKind plain = LineKind::plain;
  const std::string padding(40, 'p');
  const struct {
    FlagList flags;
    std::string line;
    LineKind kind;
  } cases[] = {
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,IBN:host.example\n", flagged},
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,IBNX\n", flagged},
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,ibn\n", flagged},
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,INA:host.example,CM\n", flagged},
      {{"ibn", "ina"}, ",1,IBN_Gateway,Town,Op,-Unpublished-,300,CM\n", flagged},  // any field
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,xIBN\n", plain},
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,X-IBN\n", plain},
      {{"ibn", "ina"}, "IBN,1,Sys\n", plain},  // no comma before it
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,IB N\n", plain},
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM\n", plain},
      {{"ibn", "ina"}, ",IBN", flagged},                   // shorter than a chunk
      {{"ibn", "ina"}, ",IB", plain},                      // runs past the end
      {{"ibn", "ina"}, padding + ",IB", plain},            // the same in a long line
      {{"ibn", "ina"}, padding + ",IBN", flagged},         // a flag as the last bytes
      {{"ibn", "ina"}, padding + ",", plain},              // a comma as the last byte
      {{"ibn", "ina"}, padding + ",inx,ibn,ib", flagged},  // the second candidate
      // A semicolon or percent sign anywhere, even beside a flag, makes
      // a comment line: at the start, in the middle, as the last byte, in
      // short and long lines.
      {{"ibn", "ina"}, ";A Nodelist for Friday\n", comment},
      {{"ibn", "ina"}, ",1,Sys;tem,Town,Op,-Unpublished-,300,IBN\n", comment},
      {{"ibn", "ina"}, ",2,100%_BBS,Town,Op,-Unpublished-,300,IBN\n", comment},
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,IBN;", comment},
      {{"ibn", "ina"}, padding + "%", comment},
      {{"ibn", "ina"}, ",IBN%", comment},
      {{"ibn", "ina"}, ";", comment},
      {{}, ";", comment},
      {{""}, "a,b;c", comment},
      // Flags of several first letters, each in either case, at any place.
      {{"ibn", "cm", "v34"}, ",1,Sys,Town,Op,-Unpublished-,300,XA,V34\n", flagged},
      {{"ibn", "cm", "v34"}, ",1,Sys,Town,Op,-Unpublished-,300,Cm\n", flagged},
      {{"ibn", "cm", "v34"}, ",1,Sys,Town,Op,-Unpublished-,300,V32\n", plain},
      // A flag that begins with a digit or a sign matches only itself.
      {{"1x"}, ",2,Sys,1X\n", flagged},
      {{"-u"}, ",2,Sys,-U\n", flagged},
      {{"-u"}, ",2,Sys,Town,Op,Unpublished,300,U-U\n", plain},
      // An uppercase letter in a flag never matches the lowercased line.
      {{"Ibn"}, ",2,Sys,IBN,ibn\n", plain},
      {{"iBn"}, ",2,Sys,Town,Op,-Unpublished-,300,IBN,ibn\n", plain},
      {{"iBn", "ina"}, ",2,Sys,Town,Op,-Unpublished-,300,IBN,ina\n", flagged},
      // Flags longer than eight bytes.
      {{"internet-flag"}, padding + ",INTERNET-FLAG:x,", flagged},
      {{"internet-flag"}, padding + ",INTERNET-FLAX:x,", plain},
      {{"internet-flag", "ibn"}, padding + ",IBN:host.example,", flagged},
      // The empty flag: "," alone, so any comma.
      {{""}, "no comma\n", plain},
      {{"", "ibn"}, "Host,999\n", flagged},
      {{}, ",1,Sys,Town,Op,-Unpublished-,300,CM,IBN\n", plain},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_of(classify_line(make_flag_matcher(c.flags), c.line)), name_of(c.kind))
        << c.line;
    EXPECT_EQ(name_of(rule(c.line, c.flags)), name_of(c.kind)) << c.line;
  }
}

// Lines in memory of their own size, so that a look at a byte past the end
// is caught where the build checks memory accesses.
TEST(FlagMatcher, LooksAtNoBytePastTheLine) {
  const FlagMatcher matcher = make_flag_matcher({"ibn", "ina", "cm"});
  for (std::size_t size = 0; size <= 40; ++size) {
    for (const std::string& pattern : {std::string(",IBN"), std::string(",c"), std::string("x;")}) {
      const std::unique_ptr<char[]> bytes(new char[size]);
      for (std::size_t k = 0; k < size; ++k) {
        bytes[k] = pattern[k % pattern.size()];
      }
      const std::string line(bytes.get(), size);
      EXPECT_EQ(name_of(classify_line(matcher, std::string_view(bytes.get(), size))),
                name_of(rule(line, {"ibn", "ina", "cm"})))
          << line;
    }
  }
}

// Random lines against random flag lists. The lines are made mostly of the
// flags' own letters in both cases, commas and bytes that a test of many
// bytes at once could confuse with them (their case bit flipped by other
// bits, bytes from 0x80 up), now and then a comment mark, at every length
// around the chunks; every third line has one of its flags
// planted after a comma, in random letter case, often near the end.
TEST(FlagMatcher, AgreesWithTheRulesOnRandomLinesAndFlags) {
  const std::string alphabet =
      std::string("iIbBnNaAcCmMvV3-1,,,,: x\x7F\xC9\xE9\xA1\t\x01\x0C\x1B") + std::string(1, '\0');
  const std::vector<std::string> flag_pool = {
      "ibn", "ina", "i",  "in",   "cm",    "c",        "v34",          "m",       "-",
      "1",   ",",   ":",  "",     "Ibn",   "iB",       "\xC9",         "nA",      "b",
      "x",   "ac",  "1i", "ina:", "\xE9i", "ibn:host", "ina:12345678", "internet"};
  std::mt19937 random(20250214);
  int counts[3] = {0, 0, 0};
  int runs = 0;
  for (int list = 0; list < 400; ++list) {
    FlagList flags;
    const std::size_t size = random() % 5;
    for (std::size_t k = 0; k < size; ++k) {
      flags.push_back(flag_pool[random() % flag_pool.size()]);
    }
    const FlagMatcher matcher = make_flag_matcher(flags);
    for (int round = 0; round < 80; ++round) {
      const std::size_t length = random() % 4 == 0 ? random() % 300 : random() % 50;
      std::string line;
      for (std::size_t k = 0; k < length; ++k) {
        line += random() % 400 == 0 ? (random() % 2 == 0 ? ';' : '%')
                                    : alphabet[random() % alphabet.size()];
      }
      if (!flags.empty() && random() % 3 == 0) {
        // One of the flags after a comma, its letters in random case.
        std::string planted = "," + flags[random() % flags.size()];
        for (char& c : planted) {
          c = random() % 2 == 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                                : c;
        }
        const std::size_t place = random() % 2 == 0
                                      ? line.size() - std::min(line.size(), random() % 10)
                                      : random() % (line.size() + 1);
        line.insert(place, planted);
      }
      const LineKind expected = rule(line, flags);
      ASSERT_EQ(name_of(classify_line(matcher, line)), name_of(expected))
          << "line \"" << line << "\", " << flags.size() << " flags, first \""
          << (flags.empty() ? "" : flags[0]) << "\"";
      ++counts[static_cast<int>(expected)];
      ++runs;
    }
  }
  // Every outcome occurs often, so that no answer alone could pass.
  for (const int count : counts) {
    EXPECT_GT(count, runs / 20);
  }
}

}  // namespace
