// Sixteen bytes of a text tested and changed together, for the loops that
// look at every byte of a large nodelist: the line reader's search for a
// line's end, the scanner's search for comment marks and flags, and an
// entry's fields (their delimiters, lowercasing, the search for a needle). A test marks the bytes
// it holds for, and the marks become one bit per byte (bit k for the byte at place k), whose lowest
// set bit is the first such byte.
//
//   ByteChunk load_chunk(const char* p)        the 16 bytes from p on
//   store_chunk(char* p, ByteChunk)            written back from p on
//   ChunkMarks equal_to(ByteChunk, b)          bytes equal to b
//   ChunkMarks at_most(ByteChunk, limit)       bytes up to limit (below 0x80)
//   ChunkMarks first_places(n)                 the first n places (n <= 16)
//   marks | marks, marks & marks               either test, both tests
//   std::uint32_t marked_places(ChunkMarks)    one bit per marked byte
//   ByteChunk with_bits(ByteChunk, bits)       every byte ORed with bits
//   ByteChunk lowercase_at(ByteChunk, marks)   A to Z in the marked places
//                                              made a to z
//
// The bits of marked places are searched with lowest_set_bit of
// platform/byte_blocks.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_blocks.h"
#include "platform/byte_chunks_portable.h"

// Two implementations of the same operations: SSE2 where the compiler
// targets it (every x86-64 build, and the 32-bit Windows build, which is
// made for SSE2), else two blocks of platform/byte_blocks.h, which any C++
// compiler builds. NODEMILL_PORTABLE_CHUNKS picks the portable one
// everywhere.
#if defined(__SSE2__) && !defined(NODEMILL_PORTABLE_CHUNKS)
#define NODEMILL_SSE2_CHUNKS 1
#include "platform/byte_chunks_sse2.h"
#endif

namespace platform {

constexpr std::size_t chunk_size = 16;

#if defined(NODEMILL_SSE2_CHUNKS)
namespace chunks = sse2_chunks;
#else
namespace chunks = portable_chunks;
#endif

}  // namespace platform
