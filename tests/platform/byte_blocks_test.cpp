// The block helpers against their byte-by-byte meaning, for every byte
// value in every place of a block and next to the bytes most likely to
// disturb it: a wrong carry or borrow between bytes, or a byte taken from
// the wrong end of a word, shows up here and nowhere else as clearly.
#include "platform/byte_blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "text/primitives.h"

namespace {

using platform::block_size;
using platform::ByteBlock;
using Bytes = std::array<unsigned char, block_size>;

// The byte at place `k` of a block, the first place lowest.
unsigned char byte_at(ByteBlock block, std::size_t k) {
  return static_cast<unsigned char>(block >> (8 * k) & 0xFF);
}

unsigned char mark_if(bool marked) {
  return marked ? 0x80 : 0x00;
}

// Compares each byte of `block` with `meaning(k)`; false on the first
// place that differs.
template <typename Meaning>
bool bytes_are(ByteBlock block, Meaning meaning) {
  for (std::size_t k = 0; k < block_size; ++k) {
    if (byte_at(block, k) != meaning(k)) {
      return false;
    }
  }
  return true;
}

// The marks of the places whose bit is set in `pattern` (bit k, place k).
ByteBlock marks_of_pattern(unsigned pattern) {
  ByteBlock marks = 0;
  for (std::size_t k = 0; k < block_size; ++k) {
    if ((pattern >> k & 1) != 0) {
      marks |= ByteBlock{0x80} << (8 * k);
    }
  }
  return marks;
}

// Every helper on one block against its meaning. Returns a text naming the
// first helper that differs, or nothing.
std::string first_difference(const Bytes& bytes) {
  char text[block_size + 2] = {'<', 0, 0, 0, 0, 0, 0, 0, 0, '>'};
  std::memcpy(text + 1, bytes.data(), block_size);
  const ByteBlock block = platform::load_low_first(text + 1);
  if (!bytes_are(block, [&bytes](std::size_t k) { return bytes[k]; })) {
    return "load_low_first";
  }
  char stored[block_size + 2] = {'<', 0, 0, 0, 0, 0, 0, 0, 0, '>'};
  platform::store_low_first(stored + 1, block);
  if (std::memcmp(stored, text, sizeof text) != 0) {
    return "store_low_first";
  }
  const auto lowered = [&bytes](std::size_t k) {
    return static_cast<unsigned char>(lower_ascii(static_cast<char>(bytes[k])));
  };
  for (const unsigned pattern : {0x00U, 0xFFU, 0x01U, 0x80U, 0xB2U, 0x4DU, 0x0FU}) {
    const auto lowered_in_pattern = [&bytes, &lowered, pattern](std::size_t k) {
      return (pattern >> k & 1) != 0 ? lowered(k) : bytes[k];
    };
    if (!bytes_are(platform::lower_marked(block, marks_of_pattern(pattern)), lowered_in_pattern)) {
      return "lower_marked " + std::to_string(pattern);
    }
  }
  if (!bytes_are(platform::zero_marks(block),
                 [&bytes](std::size_t k) { return mark_if(bytes[k] == 0); })) {
    return "zero_marks";
  }
  for (const int b :
       std::initializer_list<int>{0x00, 0x0A, ',', ' ', ':', 'A', 'a', 0x7F, 0x80, 0xC9, 0xFF}) {
    const auto value = static_cast<unsigned char>(b);
    if (!bytes_are(platform::equal_marks(block, value),
                   [&bytes, value](std::size_t k) { return mark_if(bytes[k] == value); })) {
      return "equal_marks " + std::to_string(b);
    }
  }
  for (const int limit : {0x00, 0x01, 0x0A, 0x1A, 0x40, 0x7E, 0x7F}) {
    const auto value = static_cast<unsigned char>(limit);
    if (!bytes_are(platform::at_most_marks(block, value),
                   [&bytes, value](std::size_t k) { return mark_if(bytes[k] <= value); })) {
      return "at_most_marks " + std::to_string(limit);
    }
  }
  const int ranges[][2] = {{'A', 'Z'},   {'a', 'z'}, {0, 0},       {0, 0x7F}, {1, 0x7F},
                           {'\t', '\r'}, {'0', '9'}, {0x7F, 0x7F}, {1, 1}};
  for (const auto& range : ranges) {
    const auto low = static_cast<unsigned char>(range[0]);
    const auto high = static_cast<unsigned char>(range[1]);
    if (!bytes_are(platform::between_marks(block, low, high), [&bytes, low, high](std::size_t k) {
          return mark_if(bytes[k] >= low && bytes[k] <= high);
        })) {
      return "between_marks " + std::to_string(range[0]) + " " + std::to_string(range[1]);
    }
  }
  return "";
}

// Blocks in which place `k` holds `value` and the other places hold one
// of the bytes most likely to disturb it (zero, 0xFF, the edges of the
// high bit, of the letters and of the control bytes) or random bytes.
std::vector<Bytes> blocks_around(unsigned char value, std::size_t k, std::mt19937& random) {
  std::vector<Bytes> blocks;
  for (const int fill :
       {0x00, 0xFF, 0x80, 0x7F, 0x01, 0x08, 0x0E, 0x40, 0x41, 0x5A, 0x5B, 0x60, 0x7B, 0x2C, -1}) {
    Bytes bytes;
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(fill < 0 ? random() : static_cast<unsigned>(fill));
    }
    bytes[k] = value;
    blocks.push_back(bytes);
  }
  return blocks;
}

TEST(ByteBlocks, EveryByteInEveryPlace) {
  std::mt19937 random(7);
  for (int value = 0; value < 256; ++value) {
    for (std::size_t k = 0; k < block_size; ++k) {
      for (const Bytes& bytes : blocks_around(static_cast<unsigned char>(value), k, random)) {
        ASSERT_EQ(first_difference(bytes), "") << "byte " << value << " at place " << k;
      }
    }
  }
}

TEST(ByteBlocks, RandomBlocks) {
  std::mt19937 random(8);
  for (int round = 0; round < 20000; ++round) {
    Bytes bytes;
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(random());
    }
    ASSERT_EQ(first_difference(bytes), "") << "round " << round;
  }
}

// Every pattern of marks, gathered into one bit per place.
TEST(ByteBlocks, GatheredMarksAreOneBitPerPlace) {
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    EXPECT_EQ(platform::gathered_marks(marks_of_pattern(pattern)), pattern);
  }
}

TEST(ByteBlocks, LeadingBytes) {
  const struct {
    std::size_t n;
    ByteBlock bytes;
  } cases[] = {
      {0, 0},
      {1, 0xFF},
      {3, 0xFFFFFF},
      {7, 0x00FFFFFFFFFFFFFFULL},
      {8, ~ByteBlock{0}},
      {9, ~ByteBlock{0}},
      {200, ~ByteBlock{0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::leading_bytes(c.n), c.bytes) << "n " << c.n;
  }
}

TEST(ByteBlocks, LowestSetBit) {
  const struct {
    std::uint64_t bits;
    unsigned lowest;
  } cases[] = {
      {1, 0},
      {0x8000000000000000ULL, 63},
      {0x8000000000000001ULL, 0},
      {0x0000000100000000ULL, 32},
      {0x00000000FFFF0000ULL, 16},
      {0x80000000ULL, 31},
      {~std::uint64_t{0}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::lowest_set_bit(c.bits), c.lowest) << std::hex << c.bits;
  }
  for (unsigned k = 0; k < 64; ++k) {
    EXPECT_EQ(platform::lowest_set_bit(~std::uint64_t{0} << k), k);
  }
}

}  // namespace
