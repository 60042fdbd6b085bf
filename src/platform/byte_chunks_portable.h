// The byte chunks of platform/byte_chunks.h as two blocks of
// platform/byte_blocks.h, for any compiler and processor: a chunk's first
// eight bytes are one block and its last eight the other, each with its
// first byte lowest, and a mark is the high bit of its byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_blocks.h"

namespace platform {
namespace portable_chunks {

struct ByteChunk {
  ByteBlock low;   // bytes 0 to 7
  ByteBlock high;  // bytes 8 to 15
};

struct ChunkMarks {
  ByteBlock low;
  ByteBlock high;
};

inline ByteChunk load_chunk(const char* p) {
  return {load_low_first(p), load_low_first(p + block_size)};
}

inline void store_chunk(char* p, ByteChunk chunk) {
  store_low_first(p, chunk.low);
  store_low_first(p + block_size, chunk.high);
}

inline ChunkMarks equal_to(ByteChunk chunk, unsigned char b) {
  return {equal_marks(chunk.low, b), equal_marks(chunk.high, b)};
}

inline ChunkMarks at_most(ByteChunk chunk, unsigned char limit) {
  return {at_most_marks(chunk.low, limit), at_most_marks(chunk.high, limit)};
}

inline ChunkMarks first_places(std::size_t n) {
  const std::size_t in_high = n > block_size ? n - block_size : 0;
  return {leading_bytes(n) & every_byte(0x80), leading_bytes(in_high) & every_byte(0x80)};
}

inline ByteChunk with_bits(ByteChunk chunk, unsigned char bits) {
  return {chunk.low | every_byte(bits), chunk.high | every_byte(bits)};
}

inline ByteChunk lowercase_at(ByteChunk chunk, ChunkMarks places) {
  return {lower_marked(chunk.low, places.low), lower_marked(chunk.high, places.high)};
}

inline ChunkMarks operator|(ChunkMarks a, ChunkMarks b) {
  return {a.low | b.low, a.high | b.high};
}

inline ChunkMarks operator&(ChunkMarks a, ChunkMarks b) {
  return {a.low & b.low, a.high & b.high};
}

inline std::uint32_t marked_places(ChunkMarks marks) {
  return gathered_marks(marks.low) | gathered_marks(marks.high) << 8;
}

}  // namespace portable_chunks
}  // namespace platform
