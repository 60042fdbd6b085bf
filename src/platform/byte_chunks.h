// Sixteen bytes of a text tested together, for the loops that look at
// every byte of a large nodelist: the line reader's search for a line's
// end, the scanner's search for comment marks and flags, and its look at a
// line's first field. A test marks the bytes it holds for, and the marks
// become one bit per byte (bit k for the byte at place k), whose lowest set
// bit is the first such byte.
//
// Two implementations of the same operations: SSE2 where the compiler
// targets it (every x86-64 build, and the 32-bit Windows build, which is
// made for SSE2), else one of 64-bit words that any C++ compiler builds.
// NODEMILL_PORTABLE_CHUNKS picks the portable one everywhere.
//
//   ByteChunk load_chunk(const char* p)        the 16 bytes from p on
//   ChunkMarks equal_to(ByteChunk, b)          bytes equal to b
//   ChunkMarks at_most(ByteChunk, limit)       bytes up to limit (below 0x80)
//   ChunkMarks between(ByteChunk, low, high)   bytes from low (above 0) to
//                                              high (below 0x80)
//   ByteChunk with_bits(ByteChunk, bits)       every byte ORed with bits
//   marks | marks, marks & marks               either test, both tests
//   std::uint32_t marked_places(ChunkMarks)    one bit per marked byte
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_chunks_portable.h"

#if defined(__SSE2__) && !defined(NODEMILL_PORTABLE_CHUNKS)
#include "platform/byte_chunks_sse2.h"
#endif

namespace platform {

constexpr std::size_t chunk_size = 16;

#if defined(__SSE2__) && !defined(NODEMILL_PORTABLE_CHUNKS)
namespace chunks = sse2_chunks;
#else
namespace chunks = portable_chunks;
#endif

// The place of the lowest set bit of `places`, which is not 0.
inline unsigned first_place(std::uint32_t places) {
  return static_cast<unsigned>(__builtin_ctz(places));
}

}  // namespace platform
