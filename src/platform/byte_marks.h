// Sixteen bytes of a text looked at together, for the loops that go
// through every byte of a flagged entry: which of the sixteen are given
// bytes or separate words, and the letters among them made lowercase or one
// byte replaced by another. Where the compiler targets SSE2 (every x86-64
// compiler, a 32-bit x86 one when told to) one instruction does each step
// for all sixteen; elsewhere two 64-bit words stand in (the portable forms,
// which give the same results on any byte order and are compiled, and
// tested, everywhere). Every function reads (and the changing ones write
// back) all 16 bytes from `p`, whatever part of them counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace portable {

using Block = std::uint64_t;

constexpr Block every_byte(unsigned char b) {
  return 0x0101010101010101ULL * b;
}

// The high bit of each byte of `x` that is zero: the low seven bits of a
// byte added to 0x7F carry into its high bit unless they are all zero, and
// never into the next byte.
constexpr Block zero_bytes(Block x) {
  return ~(((x & every_byte(0x7F)) + every_byte(0x7F)) | x | every_byte(0x7F));
}

// `x` with its bytes A to Z made a to z: a byte below 0x80 whose low seven
// bits reach 'A' but not past 'Z' gets the bit 0x20.
constexpr Block lower_block(Block x) {
  const Block low7 = x & every_byte(0x7F);
  const Block from_a = low7 + every_byte(0x80 - 'A');
  const Block past_z = low7 + every_byte(0x80 - 'Z' - 1);
  return x | ((from_a & ~past_z & ~x & every_byte(0x80)) >> 2);
}

// The eight bytes from `p` on as one block, the first byte lowest: one
// load where the machine keeps its words so, byte by byte elsewhere.
inline Block load_low_first(const char* p) {
  Block block = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(&block, p, sizeof block);
#else
  for (int k = 7; k >= 0; --k) {
    block = block << 8 | static_cast<unsigned char>(p[k]);
  }
#endif
  return block;
}

inline void store_low_first(char* p, Block block) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(p, &block, sizeof block);
#else
  for (int k = 0; k < 8; ++k) {
    p[k] = static_cast<char>(block >> (8 * k) & 0xFF);
  }
#endif
}

// The high bits of the eight bytes of `marks`, which holds no other bits,
// as bits 0 to 7: multiplying moves the high bit of byte k to bit 56 + k,
// and every other product lands below bit 56 or past bit 63 without any
// two meeting.
inline std::uint32_t packed(Block marks) {
  return static_cast<std::uint32_t>(((marks >> 7) * 0x0102040810204080ULL) >> 56);
}

// The high bit of each byte of `block` that is `c`.
inline Block equal_marks(Block block, char c) {
  return zero_bytes(block ^ every_byte(static_cast<unsigned char>(c)));
}

// 0xFF in each of the first `n` bytes of a block, 0 in the others.
inline Block first_bytes(std::size_t n) {
  return n >= 8 ? ~Block{0} : (Block{1} << (8 * n)) - 1;
}

// The marks of the 16 bytes from `p`, `marks_of` giving those of a block.
template <typename MarksOf>
std::uint32_t marks16(const char* p, MarksOf marks_of) {
  return packed(marks_of(load_low_first(p))) | packed(marks_of(load_low_first(p + 8))) << 8;
}

// The first `n` (at most 16) of the bytes from `p` changed by `change`,
// a function from a block to a block, the others as they are.
template <typename Change>
void change16(char* p, std::size_t n, Change change) {
  for (std::size_t half = 0; half < 2; ++half) {
    const Block block = load_low_first(p + 8 * half);
    const Block changed = first_bytes(n > 8 * half ? n - 8 * half : 0);
    store_low_first(p + 8 * half, (change(block) & changed) | (block & ~changed));
  }
}

inline std::uint32_t bytes_equal16(const char* p, char c) {
  return marks16(p, [c](Block block) { return equal_marks(block, c); });
}

inline std::uint32_t bytes_equal_any16(const char* p, char a, char b, char c) {
  return marks16(p, [a, b, c](Block block) {
    return equal_marks(block, a) | equal_marks(block, b) | equal_marks(block, c);
  });
}

inline std::uint32_t word_separators16(const char* p) {
  return marks16(p, [](Block block) {
    Block separators = 0;
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) {
      separators |= equal_marks(block, c);
    }
    return separators;
  });
}

inline void lower16(char* p, std::size_t n) {
  change16(p, n, [](Block block) { return lower_block(block); });
}

inline void replace16(char* p, std::size_t n, char from, char to) {
  const auto difference = static_cast<unsigned char>(from ^ to);
  change16(p, n, [from, difference](Block block) {
    const Block found = equal_marks(block, from) >> 7;  // 1 in each byte that is `from`
    return block ^ (found * difference);
  });
}

}  // namespace portable

#if defined(__SSE2__)

namespace sse2 {

inline __m128i load16(const char* p) {
  __m128i bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

inline void store16(char* p, __m128i bytes) {
  std::memcpy(p, &bytes, sizeof bytes);
}

inline std::uint32_t marks_of(__m128i marks) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(marks));
}

inline __m128i equal(__m128i bytes, char c) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
}

// 0xFF in each of the first `n` (at most 16) bytes, 0 in the others.
inline __m128i first_bytes(std::size_t n) {
  const __m128i place = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_cmplt_epi8(place, _mm_set1_epi8(static_cast<char>(n)));
}

inline std::uint32_t bytes_equal16(const char* p, char c) {
  return marks_of(equal(load16(p), c));
}

inline std::uint32_t bytes_equal_any16(const char* p, char a, char b, char c) {
  const __m128i bytes = load16(p);
  return marks_of(_mm_or_si128(_mm_or_si128(equal(bytes, a), equal(bytes, b)), equal(bytes, c)));
}

inline std::uint32_t word_separators16(const char* p) {
  const __m128i bytes = load16(p);
  // Tab to carriage return are 9 to 13; the bytes from 0x80 on compare as
  // negative, so below 9.
  const __m128i control = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(8)),
                                        _mm_cmplt_epi8(bytes, _mm_set1_epi8(14)));
  return marks_of(_mm_or_si128(control, equal(bytes, ' ')));
}

inline void lower16(char* p, std::size_t n) {
  const __m128i bytes = load16(p);
  // A to Z moved to the 26 lowest signed byte values, which nothing else is.
  const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
  const __m128i upper = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(0x80 + 26)));
  const __m128i case_bit = _mm_and_si128(_mm_and_si128(upper, first_bytes(n)), _mm_set1_epi8(0x20));
  store16(p, _mm_or_si128(bytes, case_bit));
}

inline void replace16(char* p, std::size_t n, char from, char to) {
  const __m128i bytes = load16(p);
  const __m128i found = _mm_and_si128(equal(bytes, from), first_bytes(n));
  const __m128i difference = _mm_set1_epi8(static_cast<char>(from ^ to));
  store16(p, _mm_xor_si128(bytes, _mm_and_si128(found, difference)));
}

}  // namespace sse2

namespace fastest = sse2;

#else

namespace fastest = portable;

#endif

// Bit k of the result is set when byte k of the 16 bytes from `p` is `c`.
inline std::uint32_t bytes_equal16(const char* p, char c) {
  return fastest::bytes_equal16(p, c);
}

// Bit k of the result is set when byte k of the 16 bytes from `p` is one
// of `a`, `b` and `c`.
inline std::uint32_t bytes_equal_any16(const char* p, char a, char b, char c) {
  return fastest::bytes_equal_any16(p, a, b, c);
}

// Bit k of the result is set when byte k of the 16 bytes from `p`
// separates words: a blank, tab, line feed, vertical tab, form feed or
// carriage return.
inline std::uint32_t word_separators16(const char* p) {
  return fastest::word_separators16(p);
}

// Makes the letters A to Z among the first `n` (at most 16) of the bytes
// from `p` lowercase; every other byte stays as it is.
inline void lower16(char* p, std::size_t n) {
  fastest::lower16(p, n);
}

// Replaces each byte `from` among the first `n` (at most 16) of the bytes
// from `p` by `to`.
inline void replace16(char* p, std::size_t n, char from, char to) {
  fastest::replace16(p, n, from, to);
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

// The place of the highest set bit of `bits`, which is not 0.
inline unsigned highest_set_bit(std::uint64_t bits) {
#if defined(__GNUC__)
  return 63 - static_cast<unsigned>(__builtin_clzll(bits));
#else
  unsigned k = 63;
  while ((bits >> k & 1) == 0) {
    --k;
  }
  return k;
#endif
}

}  // namespace platform
