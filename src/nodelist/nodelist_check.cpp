#include "nodelist/nodelist_check.h"

#include <array>
#include <cstring>

#include "platform/byte_blocks.h"
#include "platform/byte_chunks.h"
#include "platform/carryless_multiply.h"

// The CRC is computed sixteen bytes at a time ("slicing by sixteen"), as a
// CRC of one byte at a time through a table would take a good part of a
// large list's run. The invariants it rests on:
// - table[0][b] is the CRC register after the byte b is fed to a register
//   of 0, and table[k][b] the register after b and then k zero bytes.
// - The CRC is linear over XOR: a register r fed the bytes p0 .. p15 is
//   the XOR of table[15 - i][pi] over all i, once r's high byte has been
//   XORed into p0 and its low byte into p1 (the register's 16 bits meet
//   the first two bytes fed and nothing after them).
// - The bytes of a block are taken in file order whatever the machine's
//   byte order (load_low_first).
//
// Where the processor multiplies polynomials without carries (x86-64 with
// PCLMULQDQ, asked at run time), a longer text is folded instead, as the
// table takes about 0.4 ms a megabyte and a large list's check a good part
// of its run. Its invariants:
// - The bytes are a polynomial M over GF(2), the first byte's top bit the
//   highest power; the CRC of M fed to a register of 0 is M * x^16 mod P,
//   P = x^16 + x^12 + x^5 + 1, and a register r is fed in by adding it to
//   the first two bytes, as above.
// - Four 128-bit polynomials A0 to A3 are kept, each congruent modulo P to
//   the sum of its blocks (blocks 4k + i for Ai), each block times x to the
//   power of the bits that follow it within its own lane. The next 64 bytes
//   fold each: Ai * x^512 + next block, where Ai * x^512 is high(Ai) *
//   (x^576 mod P) + low(Ai) * (x^512 mod P): two products of 64 and 16 bits,
//   so Ai stays within 80 bits plus the block's 128.
// - At the end the lanes join as A0 * x^384 + A1 * x^256 + A2 * x^128 + A3,
//   folded the same way, and each further whole block folds by x^128. The
//   128 bits left are congruent to M modulo P: fed as 16 bytes through the
//   table to a register of 0, they give M * x^16 mod P, the CRC so far; the
//   bytes after the last whole block follow through the table.
// The plain bitwise form of the same CRC is beside the tests, which
// compare both forms with it on random inputs split at random places.

namespace {

namespace chunks = platform::chunks;

constexpr std::uint16_t polynomial = 0x1021;
constexpr std::size_t slice = 16;
constexpr char line_feed = '\n';
constexpr char carriage_return = '\r';
constexpr char eof_marker = 0x1A;

using CrcTables = std::array<std::array<std::uint16_t, 256>, slice>;

constexpr CrcTables make_crc_tables() {
  CrcTables tables{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned crc = b << 8;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0 ? (crc << 1) ^ polynomial : crc << 1;
    }
    tables[0][b] = static_cast<std::uint16_t>(crc);
  }
  for (std::size_t k = 1; k < slice; ++k) {
    for (unsigned b = 0; b < 256; ++b) {
      const unsigned before = tables[k - 1][b];
      tables[k][b] = static_cast<std::uint16_t>((before << 8) ^ tables[0][before >> 8]);
    }
  }
  return tables;
}

constexpr CrcTables crc_tables = make_crc_tables();

std::uint16_t crc_of_byte(std::uint16_t crc, unsigned char byte) {
  return static_cast<std::uint16_t>((crc << 8) ^ crc_tables[0][(crc >> 8) ^ byte]);
}

unsigned byte_at(platform::ByteBlock block, int place) {
  return static_cast<unsigned>(block >> (8 * place) & 0xFF);
}

// The places of the line feeds among the `n` bytes from `p` that do not
// follow a carriage return; `after_carriage_return` tells what precedes
// p[0]. Returns the first such place, or `n` when there is none.
std::size_t first_lone_line_feed(const char* p, std::size_t n, bool after_carriage_return) {
  if (n == 0) {
    return 0;
  }
  if (p[0] == line_feed && !after_carriage_return) {
    return 0;
  }
  // From place 1 on, the byte before each chunk's bytes is the chunk one
  // place earlier.
  std::size_t at = 1;
  for (; at + platform::chunk_size <= n; at += platform::chunk_size) {
    const std::uint32_t feeds =
        chunks::marked_places(chunks::equal_to(chunks::load_chunk(p + at), line_feed));
    const std::uint32_t after_returns =
        chunks::marked_places(chunks::equal_to(chunks::load_chunk(p + at - 1), carriage_return));
    const std::uint32_t lone = feeds & ~after_returns;
    if (lone != 0) {
      return at + platform::lowest_set_bit(lone);
    }
  }
  for (; at < n; ++at) {
    if (p[at] == line_feed && p[at - 1] != carriage_return) {
      return at;
    }
  }
  return n;
}

// The body's bytes, none of them 0x1A, into the CRC.
void add_body_bytes(NodelistCheck& check, const char* p, std::size_t n) {
  while (n > 0) {
    const std::size_t lone = first_lone_line_feed(p, n, check.after_carriage_return);
    check.crc = crc16_xmodem(check.crc, std::string_view(p, lone));
    if (lone == n) {
      check.after_carriage_return = p[n - 1] == carriage_return;
      return;
    }
    check.crc = crc_of_byte(check.crc, carriage_return);
    check.crc = crc_of_byte(check.crc, line_feed);
    check.after_carriage_return = false;
    p += lone + 1;
    n -= lone + 1;
  }
}

// The end of the first line as it arrives, byte by byte: a colon starts a
// possible end anew, blanks may follow it, then 1 to 5 digits, then
// blanks or tabs, then one carriage return (the one before the line feed).
void follow_header_tail(NodelistCheck& check, char c) {
  const bool digit = c >= '0' && c <= '9';
  HeaderTail next = HeaderTail::other;
  if (c == ':') {
    next = HeaderTail::colon;
  } else {
    switch (check.tail) {
      case HeaderTail::colon:
        if (c == ' ') {
          next = HeaderTail::colon;
        } else if (digit) {
          next = HeaderTail::digits;
          check.value_digits = 1;
          check.value = static_cast<std::uint32_t>(c - '0');
        }
        break;
      case HeaderTail::digits:
        if (digit && check.value_digits < 5) {
          next = HeaderTail::digits;
          ++check.value_digits;
          check.value = check.value * 10 + static_cast<std::uint32_t>(c - '0');
        } else if (c == ' ' || c == '\t') {
          next = HeaderTail::trailing_blanks;
        } else if (c == carriage_return) {
          next = HeaderTail::carriage_return;
        }
        break;
      case HeaderTail::trailing_blanks:
        if (c == ' ' || c == '\t') {
          next = HeaderTail::trailing_blanks;
        } else if (c == carriage_return) {
          next = HeaderTail::carriage_return;
        }
        break;
      case HeaderTail::other:
      case HeaderTail::carriage_return:
        break;
    }
  }
  check.tail = next;
}

void take_first_line_bytes(NodelistCheck& check, const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (check.first_line_size == 0) {
      check.begins_like_header = p[i] == ';';
    } else if (check.first_line_size == 1) {
      check.begins_like_header = check.begins_like_header && p[i] == 'A';
    } else if (!check.begins_like_header) {
      // No header: the rest of the line does not matter.
      check.first_line_size += n - i;
      return;
    }
    ++check.first_line_size;
    follow_header_tail(check, p[i]);
  }
}

bool first_line_is_header(const NodelistCheck& check) {
  const bool value_at_end = check.tail == HeaderTail::digits ||
                            check.tail == HeaderTail::trailing_blanks ||
                            check.tail == HeaderTail::carriage_return;
  return check.begins_like_header && check.first_line_size >= 2 && value_at_end &&
         check.value <= 0xFFFF;
}

// The first line's state stays as the line left it, so it tells later
// whether the list has a header.
void end_first_line(NodelistCheck& check) {
  check.phase =
      first_line_is_header(check) ? NodelistCheck::Phase::body : NodelistCheck::Phase::finished;
}

}  // namespace

std::uint16_t crc16_xmodem_by_table(std::uint16_t crc, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  const auto& t = crc_tables;
  for (; n >= slice; p += slice, n -= slice) {
    // The register's high byte meets the first byte, its low byte the
    // second.
    const platform::ByteBlock a =
        platform::load_low_first(p) ^ (static_cast<platform::ByteBlock>(crc >> 8) |
                                       static_cast<platform::ByteBlock>(crc & 0xFF) << 8);
    const platform::ByteBlock b = platform::load_low_first(p + 8);
    crc = static_cast<std::uint16_t>(
        (t[15][byte_at(a, 0)] ^ t[14][byte_at(a, 1)] ^ t[13][byte_at(a, 2)] ^
         t[12][byte_at(a, 3)]) ^
        (t[11][byte_at(a, 4)] ^ t[10][byte_at(a, 5)] ^ t[9][byte_at(a, 6)] ^ t[8][byte_at(a, 7)]) ^
        (t[7][byte_at(b, 0)] ^ t[6][byte_at(b, 1)] ^ t[5][byte_at(b, 2)] ^ t[4][byte_at(b, 3)]) ^
        (t[3][byte_at(b, 4)] ^ t[2][byte_at(b, 5)] ^ t[1][byte_at(b, 6)] ^ t[0][byte_at(b, 7)]));
  }
  for (; n > 0; ++p, --n) {
    crc = crc_of_byte(crc, static_cast<unsigned char>(*p));
  }
  return crc;
}

#if defined(NODEMILL_CARRYLESS_MULTIPLY)

namespace {

namespace carryless = platform::carryless;

// x^n mod P, for the constants of the folds.
constexpr std::uint64_t x_power_mod_p(unsigned n) {
  std::uint32_t r = 1;
  for (unsigned k = 0; k < n; ++k) {
    r <<= 1;
    if ((r & 0x10000) != 0) {
      r ^= 0x10000 | polynomial;
    }
  }
  return r;
}

constexpr std::size_t lane = 16;
constexpr std::size_t lanes = 4;

// The factors of a fold by `bits` bits: x^(bits + 64) mod P for the high
// half, x^bits mod P for the low one.
struct FoldKeys {
  std::uint64_t high;
  std::uint64_t low;
};

constexpr FoldKeys fold_keys(unsigned bits) {
  return {x_power_mod_p(bits + 64), x_power_mod_p(bits)};
}

constexpr FoldKeys by_128_bits = fold_keys(128);
constexpr FoldKeys by_256_bits = fold_keys(256);
constexpr FoldKeys by_384_bits = fold_keys(384);
constexpr FoldKeys by_512_bits = fold_keys(512);

NODEMILL_CARRYLESS_TARGET carryless::Poly128 keys_of(FoldKeys keys) {
  return carryless::poly_from(keys.high, keys.low);
}

NODEMILL_CARRYLESS_TARGET std::uint16_t crc16_by_folding(std::uint16_t crc,
                                                         std::string_view bytes) {
  using carryless::fold;
  using carryless::load_poly;
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  const carryless::Poly128 register_bits = carryless::poly_from(std::uint64_t{crc} << 48, 0);
  carryless::Poly128 a[lanes];
  for (std::size_t i = 0; i < lanes; ++i) {
    a[i] = load_poly(p + i * lane);
  }
  a[0] = a[0] + register_bits;
  p += lanes * lane;
  n -= lanes * lane;
  const carryless::Poly128 by_512 = keys_of(by_512_bits);
  for (; n >= lanes * lane; p += lanes * lane, n -= lanes * lane) {
    for (std::size_t i = 0; i < lanes; ++i) {
      a[i] = fold(a[i], by_512) + load_poly(p + i * lane);
    }
  }
  const carryless::Poly128 by_128 = keys_of(by_128_bits);
  carryless::Poly128 joined = fold(a[0], keys_of(by_384_bits)) + fold(a[1], keys_of(by_256_bits)) +
                              fold(a[2], by_128) + a[3];
  for (; n >= lane; p += lane, n -= lane) {
    joined = fold(joined, by_128) + load_poly(p);
  }
  char rest[lane];
  carryless::store_poly(rest, joined);
  return crc16_xmodem_by_table(crc16_xmodem_by_table(0, std::string_view(rest, lane)),
                               std::string_view(p, n));
}

}  // namespace

#endif

std::uint16_t crc16_xmodem(std::uint16_t crc, std::string_view bytes) {
#if defined(NODEMILL_CARRYLESS_MULTIPLY)
  // Below a few blocks the table is as quick as the setting up.
  constexpr std::size_t shortest_folded = 256;
  if (bytes.size() >= shortest_folded && platform::carryless::available()) {
    return crc16_by_folding(crc, bytes);
  }
#endif
  return crc16_xmodem_by_table(crc, bytes);
}

void check_nodelist_bytes(NodelistCheck& check, std::string_view bytes) {
  if (check.phase == NodelistCheck::Phase::finished || bytes.empty()) {
    return;
  }
  const char* p = bytes.data();
  const void* marker = std::memchr(p, eof_marker, bytes.size());
  std::size_t n = marker != nullptr ? static_cast<std::size_t>(static_cast<const char*>(marker) - p)
                                    : bytes.size();
  if (check.phase == NodelistCheck::Phase::first_line) {
    const void* feed = std::memchr(p, line_feed, n);
    const std::size_t line_part =
        feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - p) : n;
    take_first_line_bytes(check, p, line_part);
    if (feed == nullptr && marker == nullptr) {
      return;
    }
    end_first_line(check);
    const std::size_t taken = feed != nullptr ? line_part + 1 : n;
    p += taken;
    n -= taken;
  }
  if (check.phase == NodelistCheck::Phase::body) {
    add_body_bytes(check, p, n);
    if (marker != nullptr) {
      check.phase = NodelistCheck::Phase::finished;
    }
  }
}

NodelistCheckOutcome nodelist_check_outcome(const NodelistCheck& check) {
  // A file without a line feed is all first line.
  if (!first_line_is_header(check)) {
    return {};
  }
  return {true, static_cast<std::uint16_t>(check.value), check.crc};
}
