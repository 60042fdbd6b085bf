#include <gtest/gtest.h>

#include <string>

#include "output/secret_mask.h"

namespace {

// A double quote that is never closed must not carry the masked word past
// the end of the line: the listed line keeps its line feed, so the next
// listed line does not run on after it.
TEST(SecretMaskLineEnd, OpenQuoteEndsAtTheLineFeed) {
  const struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"node 2:1/1 host \"pass word\n", "node 2:1/1 host ********\n"},
      {"node 2:1/1 -pipe \"ssh host\n", "node 2:1/1 -pipe \"ssh host\n"},
      {"defnode * \"secret\n", "defnode * ********\n"},
      {"proxy \"p.example/user/secret\n", "proxy \"p.example/user/********\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mask_secrets(c.line), c.expected) << c.line;
  }
}

}  // namespace
