// The byte chunks of platform/byte_chunks.h as SSE2 registers: a mark is
// a byte of all ones, and movemask gathers the marks' high bits.
#pragma once

#include <emmintrin.h>

#include <cstddef>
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

inline void store_chunk(char* p, ByteChunk chunk) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), chunk.bytes);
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

// A place is among the first n when its number is below n.
inline ChunkMarks first_places(std::size_t n) {
  const __m128i place = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return {_mm_cmplt_epi8(place, every_byte(static_cast<unsigned char>(n)))};
}

inline ByteChunk with_bits(ByteChunk chunk, unsigned char bits) {
  return {_mm_or_si128(chunk.bytes, every_byte(bits))};
}

// The letters get the bit 0x20, in which the cases differ. Adding 0x80 -
// 'A' moves A to Z to the lowest signed byte values, -128 to -103, and
// every other byte above them.
inline ByteChunk lowercase_at(ByteChunk chunk, ChunkMarks places) {
  const __m128i moved = _mm_add_epi8(chunk.bytes, every_byte(0x80 - 'A'));
  const __m128i upper = _mm_cmplt_epi8(moved, every_byte(0x80 + ('Z' - 'A') + 1));
  const __m128i letters = _mm_and_si128(upper, places.bytes);
  return {_mm_or_si128(chunk.bytes, _mm_and_si128(letters, every_byte(0x20)))};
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
