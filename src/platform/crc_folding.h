// A CRC of 16 bits without reflection (CRC-16/XMODEM among them), taken 64
// bytes at a time by carry-less multiplication (PCLMULQDQ) where the
// processor has it, for the check value of a large nodelist.
//
// The bytes are a polynomial over GF(2), the first byte's highest bit its
// highest term; the CRC of a message M is M(x) * x^16 mod P. Any
// polynomial congruent to M modulo P gives the same CRC, so the message is
// folded into 16 bytes that are congruent to it:
// - Four lanes of 128 bits take the first 64 bytes, the CRC register
//   XORed into the first two (as a register meets the first two bytes
//   fed). Each further 64 bytes: a lane L = H * x^64 + L0 becomes
//   H * (x^576 mod P) + L0 * (x^512 mod P), which is congruent to
//   L * x^512, XOR its next 16 bytes. A product of 64 and 16 bits has at
//   most 79 bits, so nothing overflows a lane.
// - At the end the lanes are joined the same way by x^128 (one lane
//   after the other), and the lane left is written back as 16 bytes
//   whose CRC from a register of 0 is the CRC of the whole.
// The constants come from the caller, computed from its polynomial
// (x^n mod P for n = 576, 512, 192, 128). Without the instructions, or
// with NODEMILL_PORTABLE_CHUNKS, can_fold_crc16 says no and the caller
// takes its own way.
#pragma once

#include <cstddef>
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && \
    !defined(NODEMILL_PORTABLE_CHUNKS)
#define NODEMILL_CRC_FOLDING 1
#include <immintrin.h>
#endif

namespace platform {

// x^n mod P for the polynomial x^16 + `low_terms`, as 16 bits.
constexpr std::uint16_t power_mod(unsigned n, std::uint16_t low_terms) {
  std::uint32_t rest = 1;
  for (unsigned i = 0; i < n; ++i) {
    rest <<= 1;
    if ((rest & 0x10000) != 0) {
      rest ^= 0x10000 | low_terms;
    }
  }
  return static_cast<std::uint16_t>(rest);
}

struct CrcFoldingConstants {
  std::uint64_t x576;  // x^576 mod P: a lane's high half moved on by 512 bits
  std::uint64_t x512;  // x^512 mod P: its low half
  std::uint64_t x192;  // x^192 and x^128 mod P: the same by 128 bits
  std::uint64_t x128;
};

constexpr CrcFoldingConstants crc_folding_constants(std::uint16_t low_terms) {
  return {power_mod(576, low_terms), power_mod(512, low_terms), power_mod(192, low_terms),
          power_mod(128, low_terms)};
}

constexpr std::size_t crc_folding_block = 64;

#if defined(NODEMILL_CRC_FOLDING)

inline bool can_fold_crc16() {
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}

namespace crc_folding {

// The 16 bytes from p, the first one highest.
__attribute__((target("pclmul,ssse3"))) inline __m128i load_lane(const char* p) {
  const __m128i reversed = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reversed);
}

// lane * x^n, with `factors` holding x^(n+64) mod P low and x^n mod P high.
__attribute__((target("pclmul,ssse3"))) inline __m128i moved_on(__m128i lane, __m128i factors) {
  return _mm_xor_si128(_mm_clmulepi64_si128(lane, factors, 0x01),
                       _mm_clmulepi64_si128(lane, factors, 0x10));
}

inline __m128i factors(std::uint64_t high_half, std::uint64_t low_half) {
  return _mm_set_epi64x(static_cast<long long>(low_half), static_cast<long long>(high_half));
}

}  // namespace crc_folding

// Folds the `n` bytes from `p` (a multiple of crc_folding_block, at least
// one block), fed to a register holding `crc`, into the 16 bytes of
// `folded`, whose CRC from a register of 0 is theirs.
__attribute__((target("pclmul,ssse3"))) inline void fold_crc16(const CrcFoldingConstants& k,
                                                               std::uint16_t crc, const char* p,
                                                               std::size_t n,
                                                               unsigned char folded[16]) {
  using crc_folding::load_lane;
  using crc_folding::moved_on;
  const __m128i by_512 = crc_folding::factors(k.x576, k.x512);
  const __m128i by_128 = crc_folding::factors(k.x192, k.x128);
  // The register meets the first two bytes: the lane's highest 16 bits.
  __m128i lane0 = _mm_xor_si128(load_lane(p), _mm_slli_si128(_mm_cvtsi32_si128(crc), 14));
  __m128i lane1 = load_lane(p + 16);
  __m128i lane2 = load_lane(p + 32);
  __m128i lane3 = load_lane(p + 48);
  for (std::size_t at = crc_folding_block; at < n; at += crc_folding_block) {
    lane0 = _mm_xor_si128(moved_on(lane0, by_512), load_lane(p + at));
    lane1 = _mm_xor_si128(moved_on(lane1, by_512), load_lane(p + at + 16));
    lane2 = _mm_xor_si128(moved_on(lane2, by_512), load_lane(p + at + 32));
    lane3 = _mm_xor_si128(moved_on(lane3, by_512), load_lane(p + at + 48));
  }
  __m128i whole = _mm_xor_si128(moved_on(lane0, by_128), lane1);
  whole = _mm_xor_si128(moved_on(whole, by_128), lane2);
  whole = _mm_xor_si128(moved_on(whole, by_128), lane3);
  const __m128i reversed = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(whole, reversed));
}

#else

inline bool can_fold_crc16() {
  return false;
}

inline void fold_crc16(const CrcFoldingConstants&, std::uint16_t, const char*, std::size_t,
                       unsigned char[16]) {}

#endif

}  // namespace platform
