// The eight-bytes-at-a-time helpers against their byte-by-byte meaning, for
// every byte value in every place of a block and next to every other kind
// of byte: a wrong carry or borrow between bytes shows up here and nowhere
// else as clearly.
#include "text/byte_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "text/primitives.h"

namespace {

// The byte at place `k` (0 to 7) of a block loaded from memory.
unsigned char byte_at(ByteBlock block, int k) {
  char bytes[sizeof(ByteBlock)];
  std::memcpy(bytes, &block, sizeof block);
  return static_cast<unsigned char>(bytes[k]);
}

ByteBlock block_of(const unsigned char (&bytes)[8]) {
  return load_block(reinterpret_cast<const char*>(bytes));
}

// Blocks in which place `k` holds `value` and the other places hold the
// bytes most likely to disturb it: zero, 0xFF, 0x80, 0x7F, letters at the
// edges of A to Z, and random bytes.
std::vector<ByteBlock> blocks_around(unsigned char value, int k, std::mt19937& random) {
  std::vector<ByteBlock> blocks;
  for (const int fill : {0x00, 0xFF, 0x80, 0x7F, 0x40, 0x41, 0x5A, 0x5B, -1}) {
    unsigned char bytes[8];
    for (int j = 0; j < 8; ++j) {
      bytes[j] = static_cast<unsigned char>(fill < 0 ? random() : static_cast<unsigned>(fill));
    }
    bytes[k] = value;
    blocks.push_back(block_of(bytes));
  }
  return blocks;
}

TEST(ByteBlocks, EveryByteInEveryPlace) {
  std::mt19937 random(7);
  for (int value = 0; value < 256; ++value) {
    const auto b = static_cast<unsigned char>(value);
    for (int k = 0; k < 8; ++k) {
      for (const ByteBlock block : blocks_around(b, k, random)) {
        EXPECT_EQ(byte_at(lower_block(block), k),
                  static_cast<unsigned char>(lower_ascii(static_cast<char>(b))))
            << "byte " << value << " place " << k;
        EXPECT_EQ(byte_at(zero_bytes(block), k), b == 0 ? 0x80 : 0x00)
            << "byte " << value << " place " << k;
        EXPECT_EQ(byte_at(zero_bytes(block ^ every_byte(',')), k), b == ',' ? 0x80 : 0x00);
      }
    }
  }
}

}  // namespace
