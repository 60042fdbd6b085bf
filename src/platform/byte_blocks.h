// Eight bytes of a text as one 64-bit word, a block, tested and changed
// together without a branch: the byte tricks that the portable form of the
// byte chunks (platform/byte_chunks_portable.h) is made of. A
// block holds its first byte in its lowest bits on every machine. A test
// marks a byte by its high bit (0x80) and leaves every other bit clear;
// every addition stays within its byte, so no byte disturbs another, and
// on a 32-bit processor the words are pairs of registers with the same
// results. Only the C++ standard library is used: this is portable code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

using ByteBlock = std::uint64_t;

constexpr std::size_t block_size = sizeof(ByteBlock);

// The byte `b` in all eight places of a block.
constexpr ByteBlock every_byte(unsigned char b) {
  return 0x0101010101010101ULL * b;
}

// The eight bytes from `p` on, the first lowest, and the same written
// back: spelt out byte by byte, so that they mean the same on any byte
// order; compilers make each one load or store where the machine keeps
// its words so.
inline ByteBlock load_low_first(const char* p) {
  const auto byte = [p](int k) { return ByteBlock{static_cast<unsigned char>(p[k])}; };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24 | byte(4) << 32 | byte(5) << 40 |
         byte(6) << 48 | byte(7) << 56;
}

inline void store_low_first(char* p, ByteBlock block) {
  const auto byte = [block](int k) { return static_cast<char>(block >> (8 * k) & 0xFF); };
  p[0] = byte(0);
  p[1] = byte(1);
  p[2] = byte(2);
  p[3] = byte(3);
  p[4] = byte(4);
  p[5] = byte(5);
  p[6] = byte(6);
  p[7] = byte(7);
}

// 0xFF in each of the first `n` places of a block, 0 in the others.
constexpr ByteBlock leading_bytes(std::size_t n) {
  return n >= block_size ? ~ByteBlock{0} : (ByteBlock{1} << (8 * n)) - 1;
}

// The bytes of `x` that are zero: the low seven bits of a byte added to
// 0x7F carry into its high bit unless they are all zero.
constexpr ByteBlock zero_marks(ByteBlock x) {
  return ~(((x & every_byte(0x7F)) + every_byte(0x7F)) | x | every_byte(0x7F));
}

// The bytes of `x` equal to `b`: those that are zero once `b` is taken
// away bit by bit.
constexpr ByteBlock equal_marks(ByteBlock x, unsigned char b) {
  return zero_marks(x ^ every_byte(b));
}

// The bytes of `x` that are at most `limit` (below 0x80): the low seven
// bits added to 0x7F - limit reach the high bit exactly when they exceed
// the limit, and a byte whose own high bit is set is above it anyway.
constexpr ByteBlock at_most_marks(ByteBlock x, unsigned char limit) {
  return ~(((x & every_byte(0x7F)) + every_byte(static_cast<unsigned char>(0x7F - limit))) | x) &
         every_byte(0x80);
}

// The bytes of `x` from `low` to `high` (low <= high < 0x80): the low
// seven bits added to 0x80 - low reach the high bit when they are at least
// `low`, added to 0x7F - high when they pass `high`; a byte whose own high
// bit is set is above the range.
constexpr ByteBlock between_marks(ByteBlock x, unsigned char low, unsigned char high) {
  const ByteBlock low7 = x & every_byte(0x7F);
  const ByteBlock from_low = low7 + every_byte(static_cast<unsigned char>(0x80 - low));
  const ByteBlock past_high = low7 + every_byte(static_cast<unsigned char>(0x7F - high));
  return from_low & ~past_high & ~x & every_byte(0x80);
}

// `x` with the letters A to Z among the bytes that `places` marks made a
// to z: a mark moved down to 0x20, the bit in which the cases differ.
constexpr ByteBlock lower_marked(ByteBlock x, ByteBlock places) {
  return x | (between_marks(x, 'A', 'Z') & places) >> 2;
}

// The marks of a block as eight bits, bit k for the byte in place k: the
// multiplication moves the mark of byte k, once shifted to bit 8k, to bit
// 56 + k, and no two of its partial products meet in the same bit.
constexpr std::uint32_t gathered_marks(ByteBlock marks) {
  return static_cast<std::uint32_t>(((marks >> 7) * 0x0102040810204080ULL) >> 56);
}

// The place of the lowest set bit of `bits`, which is not 0.
inline unsigned lowest_set_bit(std::uint64_t bits) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(bits));
#else
  unsigned k = 0;
  while ((bits >> k & 1) == 0) {
    ++k;
  }
  return k;
#endif
}

}  // namespace platform
