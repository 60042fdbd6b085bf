// Eight bytes of a text tested together, for the loops that look at every
// byte of a large nodelist: the lowercasing, the field split and the
// comparison of the bytes after a comma with the flags (the searches of
// sixteen bytes at once are in platform/byte_chunks.h). Whether a block
// holds a byte is the same on every byte order; which byte it is, is found
// byte by byte.
#pragma once

#include <cstdint>
#include <cstring>

using ByteBlock = std::uint64_t;

// The byte `b` in all eight places of a block.
constexpr ByteBlock every_byte(unsigned char b) {
  return 0x0101010101010101ULL * b;
}

// The eight bytes from `p` on as one block.
inline ByteBlock load_block(const char* p) {
  ByteBlock block;
  std::memcpy(&block, p, sizeof block);
  return block;
}

// The high bit set in each byte of `x` that is zero, and in no other: the
// low seven bits of a byte added to 0x7F carry into its high bit unless
// they are all zero, and never into the next byte.
constexpr ByteBlock zero_bytes(ByteBlock x) {
  return ~(((x & every_byte(0x7F)) + every_byte(0x7F)) | x | every_byte(0x7F));
}

// `x` with its bytes A to Z made a to z, all eight at once: a byte below
// 0x80 whose low seven bits reach 'A' but not past 'Z' gets the bit 0x20.
// The additions stay within each byte.
constexpr ByteBlock lower_block(ByteBlock x) {
  const ByteBlock low7 = x & every_byte(0x7F);
  const ByteBlock from_a = low7 + every_byte(0x80 - 'A');
  const ByteBlock past_z = low7 + every_byte(0x80 - 'Z' - 1);
  const ByteBlock upper = from_a & ~past_z & ~x & every_byte(0x80);
  return x | (upper >> 2);
}
