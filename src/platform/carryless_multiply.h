// Carry-less multiplication of 64-bit polynomials over GF(2) (PCLMULQDQ),
// for the check value's CRC, which folds a nodelist's body sixteen bytes at
// a time with it. Only on x86-64 with GCC or Clang, and only where the
// processor has it, which `available` asks at run time; everywhere else
// (the 32-bit Windows build, made for SSE2 alone, and other processors)
// NODEMILL_CARRYLESS_MULTIPLY is not defined and the CRC takes its table.
//
//   bool available()                        the processor has PCLMULQDQ and SSSE3
//   Poly128 load_poly(const char* p)        the 16 bytes from p as a polynomial:
//                                           the top bit of p[0] is x^127, the low
//                                           bit of p[15] is x^0
//   void store_poly(char* p, Poly128)       the same the other way
//   Poly128 poly_from(high, low)            x^64 * high + low
//   Poly128 fold(a, keys)                   high(a) * high(keys) + low(a) * low(keys),
//                                           for factors of at most 64 bits whose
//                                           products fit in 128
//   Poly128 a + b                           the sum (exclusive or)
//
// The functions that use these carry NODEMILL_CARRYLESS_TARGET, so that the
// compiler may use the instructions there and nowhere else.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NODEMILL_CARRYLESS_MULTIPLY 1

#include <emmintrin.h>
#include <tmmintrin.h>
#include <wmmintrin.h>

#include <cstdint>

#define NODEMILL_CARRYLESS_TARGET __attribute__((target("pclmul,ssse3")))

namespace platform {
namespace carryless {

inline bool available() {
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}

struct Poly128 {
  __m128i bits;  // bit k is the coefficient of x^k
};

// The bytes in reverse order: the register's lowest byte is the text's
// last.
NODEMILL_CARRYLESS_TARGET inline __m128i reversed_bytes(__m128i bytes) {
  return _mm_shuffle_epi8(bytes,
                          _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

NODEMILL_CARRYLESS_TARGET inline Poly128 load_poly(const char* p) {
  return {reversed_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))};
}

NODEMILL_CARRYLESS_TARGET inline void store_poly(char* p, Poly128 poly) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), reversed_bytes(poly.bits));
}

NODEMILL_CARRYLESS_TARGET inline Poly128 poly_from(std::uint64_t high, std::uint64_t low) {
  return {_mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low))};
}

NODEMILL_CARRYLESS_TARGET inline Poly128 operator+(Poly128 a, Poly128 b) {
  return {_mm_xor_si128(a.bits, b.bits)};
}

NODEMILL_CARRYLESS_TARGET inline Poly128 fold(Poly128 a, Poly128 keys) {
  return {_mm_xor_si128(_mm_clmulepi64_si128(a.bits, keys.bits, 0x11),
                        _mm_clmulepi64_si128(a.bits, keys.bits, 0x00))};
}

}  // namespace carryless
}  // namespace platform

#endif
