// The sixteen-bytes-at-a-time helpers against their byte-by-byte meaning,
// on pieces that hold every byte value in every place next to the bytes
// most likely to disturb it: the forms the build uses (SSE2 natively, the
// portable ones in the 32-bit Windows build, which targets no SSE2) and the
// portable forms themselves.
#include "platform/byte_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/primitives.h"

namespace {

constexpr std::size_t piece = 16;

// Pieces of 16 bytes in which place `k` holds `value` and the others hold
// one of the bytes near the edges of the tested classes, or random bytes.
std::vector<std::string> pieces_around(unsigned char value, std::size_t k, std::mt19937& random) {
  std::vector<std::string> pieces;
  for (const int fill : {0x00, 0xFF, 0x80, 0x7F, 0x40, 0x41, 0x5A, 0x5B, 0x08, 0x0E, -1}) {
    std::string p(piece, '\0');
    for (char& c : p) {
      c = static_cast<char>(fill < 0 ? random() : static_cast<unsigned>(fill));
    }
    p[k] = static_cast<char>(value);
    pieces.push_back(p);
  }
  return pieces;
}

// The helpers of one form.
struct Forms {
  const char* name;
  std::uint32_t (*equal)(const char*, char);
  std::uint32_t (*equal_any)(const char*, char, char, char);
  std::uint32_t (*separators)(const char*);
  void (*lower)(char*, std::size_t);
  void (*replace)(char*, std::size_t, char, char);
};

const Forms all_forms[] = {
    {"as built", platform::bytes_equal16, platform::bytes_equal_any16, platform::word_separators16,
     platform::lower16, platform::replace16},
    {"portable", platform::portable::bytes_equal16, platform::portable::bytes_equal_any16,
     platform::portable::word_separators16, platform::portable::lower16,
     platform::portable::replace16},
};

template <typename Check>
void for_every_piece(Check check) {
  std::mt19937 random(16);
  for (int value = 0; value < 256; ++value) {
    for (std::size_t k = 0; k < piece; ++k) {
      for (const std::string& p : pieces_around(static_cast<unsigned char>(value), k, random)) {
        check(p);
      }
    }
  }
}

TEST(ByteMarks, MarksAsByteByByte) {
  for (const Forms& forms : all_forms) {
    SCOPED_TRACE(forms.name);
    for_every_piece([&forms](const std::string& p) {
      for (const char c : {',', ' ', '\n', ':', '\0', '\xFF', 'A'}) {
        std::uint32_t expected = 0;
        for (std::size_t k = 0; k < piece; ++k) {
          expected |= (p[k] == c ? 1U : 0U) << k;
        }
        ASSERT_EQ(forms.equal(p.data(), c), expected);
      }
      std::uint32_t delimiters = 0;
      std::uint32_t separators = 0;
      for (std::size_t k = 0; k < piece; ++k) {
        delimiters |= (p[k] == ',' || p[k] == ' ' || p[k] == '\n' ? 1U : 0U) << k;
        separators |= (is_word_separator(p[k]) ? 1U : 0U) << k;
      }
      ASSERT_EQ(forms.equal_any(p.data(), ',', ' ', '\n'), delimiters);
      ASSERT_EQ(forms.separators(p.data()), separators);
    });
  }
}

// Only the first n bytes change, and all 16 are written back as they were
// or changed; the bytes after the piece are never touched.
TEST(ByteMarks, LowerAndReplaceChangeTheFirstBytesOnly) {
  for (const Forms& forms : all_forms) {
    SCOPED_TRACE(forms.name);
    for_every_piece([&forms](const std::string& p) {
      for (std::size_t n = 0; n <= piece; n += (n == 3 ? 5 : 1)) {
        std::string lowered = p + "TAIL";
        forms.lower(lowered.data(), n);
        std::string replaced = p + "TAIL";
        forms.replace(replaced.data(), n, ':', ' ');
        std::string expected_lowered = p + "TAIL";
        std::string expected_replaced = p + "TAIL";
        for (std::size_t k = 0; k < n; ++k) {
          expected_lowered[k] = lower_ascii(p[k]);
          expected_replaced[k] = p[k] == ':' ? ' ' : p[k];
        }
        ASSERT_EQ(lowered, expected_lowered) << "n " << n;
        ASSERT_EQ(replaced, expected_replaced) << "n " << n;
      }
    });
  }
}

TEST(ByteMarks, LowestAndHighestSetBit) {
  const struct {
    std::uint64_t bits;
    unsigned lowest;
    unsigned highest;
  } cases[] = {
      {1, 0, 0},
      {0x8000000000000000ULL, 63, 63},
      {0x8000000000000001ULL, 0, 63},
      {0x0000000100000000ULL, 32, 32},
      {0x00000000FFFF0000ULL, 16, 31},
      {~std::uint64_t{0}, 0, 63},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::lowest_set_bit(c.bits), c.lowest) << std::hex << c.bits;
    EXPECT_EQ(platform::highest_set_bit(c.bits), c.highest) << std::hex << c.bits;
  }
}

}  // namespace
