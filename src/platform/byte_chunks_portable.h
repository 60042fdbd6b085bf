// The byte chunks of platform/byte_chunks.h in two 64-bit words, for any
// compiler and processor. A chunk's first eight bytes are one word and
// its last eight the other, each with its first byte in the lowest bits,
// whatever the machine's byte order. A mark is the high bit of its byte.
// Every addition stays within its byte, so no byte disturbs another; on a
// 32-bit processor the words are pairs of registers, and the results the
// same.
#pragma once

#include <cstdint>

namespace platform {
namespace portable_chunks {

struct ByteChunk {
  std::uint64_t low;   // bytes 0 to 7
  std::uint64_t high;  // bytes 8 to 15
};

struct ChunkMarks {
  std::uint64_t low;
  std::uint64_t high;
};

// The byte `b` in all eight places of a word.
constexpr std::uint64_t every_byte(unsigned char b) {
  return 0x0101010101010101ULL * b;
}

// Eight bytes from `p` on, the first lowest (compilers make this one load
// on a machine with that byte order).
inline std::uint64_t word_at(const unsigned char* p) {
  return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16 |
         std::uint64_t{p[3]} << 24 | std::uint64_t{p[4]} << 32 | std::uint64_t{p[5]} << 40 |
         std::uint64_t{p[6]} << 48 | std::uint64_t{p[7]} << 56;
}

inline ByteChunk load_chunk(const char* p) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  return {word_at(bytes), word_at(bytes + 8)};
}

// The high bit of each byte of `x` that is zero: the low seven bits of a
// byte added to 0x7F carry into its high bit unless they are all zero.
constexpr std::uint64_t zero_marks(std::uint64_t x) {
  return ~(((x & every_byte(0x7F)) + every_byte(0x7F)) | x | every_byte(0x7F));
}

inline ChunkMarks equal_to(ByteChunk chunk, unsigned char b) {
  return {zero_marks(chunk.low ^ every_byte(b)), zero_marks(chunk.high ^ every_byte(b))};
}

// The high bit of each byte of `x` that is at most `limit` (below 0x80):
// its low seven bits added to 0x7F - limit reach the high bit exactly when
// they exceed the limit, and a byte whose own high bit is set is above it.
constexpr std::uint64_t at_most_marks(std::uint64_t x, unsigned char limit) {
  return ~(((x & every_byte(0x7F)) + every_byte(static_cast<unsigned char>(0x7F - limit))) | x) &
         every_byte(0x80);
}

inline ChunkMarks at_most(ByteChunk chunk, unsigned char limit) {
  return {at_most_marks(chunk.low, limit), at_most_marks(chunk.high, limit)};
}

// Bytes from `low` (above 0) to `high` (below 0x80): at most the high one
// and not at most the one below the low one.
inline ChunkMarks between(ByteChunk chunk, unsigned char low, unsigned char high) {
  const auto below_low = static_cast<unsigned char>(low - 1);
  return {at_most_marks(chunk.low, high) & ~at_most_marks(chunk.low, below_low),
          at_most_marks(chunk.high, high) & ~at_most_marks(chunk.high, below_low)};
}

inline ByteChunk with_bits(ByteChunk chunk, unsigned char bits) {
  return {chunk.low | every_byte(bits), chunk.high | every_byte(bits)};
}

inline ChunkMarks operator|(ChunkMarks a, ChunkMarks b) {
  return {a.low | b.low, a.high | b.high};
}

inline ChunkMarks operator&(ChunkMarks a, ChunkMarks b) {
  return {a.low & b.low, a.high & b.high};
}

// The marks of a word as eight bits: the multiplication moves the mark of
// byte k, once shifted to bit 8k, to bit 56 + k, and no two of its partial
// products meet in the same bit.
constexpr std::uint32_t word_places(std::uint64_t marks) {
  return static_cast<std::uint32_t>(((marks >> 7) * 0x0102040810204080ULL) >> 56);
}

inline std::uint32_t marked_places(ChunkMarks marks) {
  return word_places(marks.low) | word_places(marks.high) << 8;
}

}  // namespace portable_chunks
}  // namespace platform
