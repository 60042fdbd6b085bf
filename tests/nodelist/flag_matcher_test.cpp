// The flag test against its rule: a line carries a flag when its
// lowercased text contains a comma followed by one of the flags. The
// matcher tests eight places at a time and only looks at the places where
// a flag's first byte, in either letter case, follows a comma; the rule
// read literally below must agree with it for every line and flag list.
#include "nodelist/flag_matcher.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "text/primitives.h"

namespace {

bool rule(const std::string& line, const FlagList& flags) {
  std::string lowered = line;
  lower_in_place(lowered.data(), lowered.data() + lowered.size());
  for (const std::string& flag : flags) {
    if (lowered.find("," + flag) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(FlagMatcher, AFieldThatBeginsWithAWantedFlagInAnyLetterCase) {
  const struct {
    FlagList flags;
    const char* line;
    bool flagged;
  } cases[] = {
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,IBN:host.example\n", true},
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,IBNX\n", true},
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,ibn\n", true},
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,INA:host.example,CM\n", true},
      {{"ibn", "ina"}, ",1,IBN_Gateway,Town,Op,-Unpublished-,300,CM\n", true},  // any field
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,xIBN\n", false},
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,X-IBN\n", false},
      {{"ibn", "ina"}, "IBN,1,Sys\n", false},  // no comma before it
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM,IB N\n", false},
      {{"ibn", "ina"}, ",1,Sys,Town,Op,-Unpublished-,300,CM\n", false},
      {{"ibn", "ina"}, ",IBN", true},  // shorter than a block
      {{"ibn", "ina"}, ",IB", false},  // the flag would run past the end
      // Flags of several first letters, each in either case, at any place.
      {{"ibn", "cm", "v34"}, ",1,Sys,Town,Op,-Unpublished-,300,XA,V34\n", true},
      {{"ibn", "cm", "v34"}, ",1,Sys,Town,Op,-Unpublished-,300,Cm\n", true},
      {{"ibn", "cm", "v34"}, ",1,Sys,Town,Op,-Unpublished-,300,V32\n", false},
      // A flag that begins with a digit or a sign matches only itself.
      {{"1x"}, ",2,Sys,1X\n", true},
      {{"-u"}, ",2,Sys,-U\n", true},
      // An uppercase letter in a flag never matches the lowercased line.
      {{"Ibn"}, ",2,Sys,IBN,ibn\n", false},
      {{"iBn"}, ",2,Sys,IBN,ibn\n", false},
      // The empty flag: "," alone, so any comma.
      {{""}, "no comma\n", false},
      {{"", "ibn"}, "Host,999\n", true},
      {{}, ",1,Sys,Town,Op,-Unpublished-,300,CM,IBN\n", false},
  };
  for (const auto& c : cases) {
    const std::string line = c.line;
    EXPECT_EQ(classify_line(make_flag_matcher(c.flags), line) == LineKind::flagged, c.flagged)
        << c.line;
    EXPECT_EQ(rule(line, c.flags), c.flagged) << c.line;
  }
}

// Random lines against random flag lists. The lines are made mostly of the
// flags' own letters in both cases, commas and bytes that a block-wide test
// could confuse with them (their case bit flipped by other bits, bytes from
// 0x80 up), at every length around the eight-byte blocks; every third line
// has one of its flags planted after a comma, in random letter case.
TEST(FlagMatcher, AgreesWithTheRuleOnRandomLinesAndFlags) {
  const std::string alphabet = std::string("iIbBnNaAcCmMvV3-1,,,,: x\x7F\xC9\xE9\xA1\t") +
                               std::string(1, '\x01') + std::string(1, '\x09');
  const std::vector<std::string> flag_pool = {"ibn", "ina", "i", "in", "cm", "c",    "v34",  "m",
                                              "-",   "1",   ",", ":",  "",   "Ibn",  "iB",   "\xC9",
                                              "nA",  "b",   "x", "ac", "1i", "ina:", "\xE9i"};
  std::mt19937 random(20250214);
  int flagged = 0;
  int runs = 0;
  for (int list = 0; list < 400; ++list) {
    FlagList flags;
    const std::size_t size = random() % 5;
    for (std::size_t k = 0; k < size; ++k) {
      flags.push_back(flag_pool[random() % flag_pool.size()]);
    }
    const FlagMatcher matcher = make_flag_matcher(flags);
    for (int round = 0; round < 60; ++round) {
      const std::size_t length = random() % 40;
      std::string line;
      for (std::size_t k = 0; k < length; ++k) {
        line += alphabet[random() % alphabet.size()];
      }
      if (!flags.empty() && random() % 3 == 0) {
        // One of the flags after a comma, its letters in random case.
        std::string planted = "," + flags[random() % flags.size()];
        for (char& c : planted) {
          c = random() % 2 == 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                                : c;
        }
        line.insert(random() % (line.size() + 1), planted);
      }
      const bool expected = rule(line, flags);
      ASSERT_EQ(classify_line(matcher, line) == LineKind::flagged, expected)
          << "line \"" << line << "\", " << flags.size() << " flags, first \""
          << (flags.empty() ? "" : flags[0]) << "\"";
      flagged += expected ? 1 : 0;
      ++runs;
    }
  }
  // Both outcomes occur often, so neither answer alone could pass.
  EXPECT_GT(flagged, runs / 5);
  EXPECT_LT(flagged, runs - runs / 5);
}

}  // namespace
