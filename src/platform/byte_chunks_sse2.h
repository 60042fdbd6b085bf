// The byte chunks of platform/byte_chunks.h as SSE2 registers: a mark is
// a byte of all ones, and movemask gathers the marks' high bits.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace platform {
namespace sse2_chunks {

struct ByteChunk {
  __m128i bytes;
};

struct ChunkMarks {
  __m128i bytes;
};

inline ByteChunk load_chunk(const char* p) {
  return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}

inline __m128i every_byte(unsigned char b) {
  return _mm_set1_epi8(static_cast<char>(b));
}

inline ChunkMarks equal_to(ByteChunk chunk, unsigned char b) {
  return {_mm_cmpeq_epi8(chunk.bytes, every_byte(b))};
}

// A byte is at most the limit when the smaller of the two is the byte.
inline ChunkMarks at_most(ByteChunk chunk, unsigned char limit) {
  return {_mm_cmpeq_epi8(_mm_min_epu8(chunk.bytes, every_byte(limit)), chunk.bytes)};
}

// A byte is between the two when raising it to the low one and lowering
// that to the high one leaves it as it was.
inline ChunkMarks between(ByteChunk chunk, unsigned char low, unsigned char high) {
  const __m128i clamped =
      _mm_min_epu8(_mm_max_epu8(chunk.bytes, every_byte(low)), every_byte(high));
  return {_mm_cmpeq_epi8(clamped, chunk.bytes)};
}

inline ByteChunk with_bits(ByteChunk chunk, unsigned char bits) {
  return {_mm_or_si128(chunk.bytes, every_byte(bits))};
}

inline ChunkMarks operator|(ChunkMarks a, ChunkMarks b) {
  return {_mm_or_si128(a.bytes, b.bytes)};
}

inline ChunkMarks operator&(ChunkMarks a, ChunkMarks b) {
  return {_mm_and_si128(a.bytes, b.bytes)};
}

inline std::uint32_t marked_places(ChunkMarks marks) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(marks.bytes));
}

}  // namespace sse2_chunks
}  // namespace platform
