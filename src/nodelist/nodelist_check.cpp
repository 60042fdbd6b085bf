#include "nodelist/nodelist_check.h"

#include <array>
#include <cstring>

#include "platform/byte_blocks.h"
#include "platform/byte_chunks.h"
#include "platform/crc_folding.h"
#include "text/messages.h"
#include "text/primitives.h"
#include "text/text_bytes.h"

// - The header is the first line (up to its line feed, a carriage return
//   at its end dropped, trailing blanks and tabs removed) when it begins
//   with ";A" and ends in a colon, optional blanks (not tabs), and 1 to 5
//   digits of a value from 0 to 65535. Any other first line: no check.
// - The body is every byte after the first line's line feed, up to the
//   first 0x1A or the end of the file. A line feed that does not follow a
//   carriage return counts as a carriage return and a line feed; every
//   other byte counts as it is.
// - The value is the CRC-16/XMODEM of the body: polynomial 0x1021, initial
//   value 0, no reflection, no final XOR.
//
// Nothing after the first 0x1A of the file counts, as the file's text ends
// there: a 0x1A in the first line ends that line, and the body is empty.

// The CRC is computed 64 bytes at a time by carry-less multiplication
// where the processor has it (platform/crc_folding.h, which folds them
// into 16 bytes of the same CRC), and otherwise, and for the last bytes,
// sixteen bytes at a time ("slicing by sixteen"): a CRC of one byte at a
// time through a table would take a good part of a large list's run, and
// slicing alone still a fifth of it. The invariants they rest on:
// - table[0][b] is the CRC register after the byte b is fed to a register
//   of 0, and table[k][b] the register after b and then k zero bytes.
// - The CRC is linear over XOR: a register r fed the bytes p0 .. p15 is
//   the XOR of table[15 - i][pi] over all i, once r's high byte has been
//   XORed into p0 and its low byte into p1 (the register's 16 bits meet
//   the first two bytes fed and nothing after them).
// - The bytes of a block are taken in file order whatever the machine's
//   byte order (load_low_first).
// - Bytes congruent modulo the polynomial give the same CRC from a
//   register of 0, which is what the folding's 16 bytes are.
// The plain bitwise form of the same CRC is beside the tests, which
// compare the two on random inputs split at random places.

namespace {

using text_bytes::carriage_return;
using text_bytes::eof_marker;
using text_bytes::line_feed;
using text_bytes::text_length;

namespace chunks = platform::chunks;

constexpr std::uint16_t polynomial = 0x1021;
constexpr std::size_t slice = 16;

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
constexpr platform::CrcFoldingConstants folding = platform::crc_folding_constants(polynomial);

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

// The body's bytes, none of them 0x1A, into the CRC. Where lone line
// feeds stand, as in a list with line feeds alone, the bytes are counted
// from a copy with a carriage return before each, so that the CRC still
// takes long runs of bytes rather than a line at a time.
void add_body_bytes(NodelistCheck& check, const char* p, std::size_t n) {
  if (n == 0) {
    return;
  }
  std::size_t lone = first_lone_line_feed(p, n, check.after_carriage_return);
  if (lone == n) {
    check.crc = crc16_xmodem(check.crc, std::string_view(p, n));
  } else {
    std::string& counted = check.counted;
    counted.clear();
    std::size_t from = 0;
    while (lone < n) {
      counted.append(p + from, lone - from);
      counted += "\r\n";
      from = lone + 1;
      // The byte before p[from] is that line feed.
      lone = from + first_lone_line_feed(p + from, n - from, false);
    }
    counted.append(p + from, n - from);
    check.crc = crc16_xmodem(check.crc, counted);
  }
  check.after_carriage_return = p[n - 1] == carriage_return;
}

// The end of the first line as it arrives, byte by byte: a colon starts a
// possible end anew, blanks may follow it, then 1 to 5 digits, then
// blanks or tabs, then one carriage return (the one before the line feed).
void follow_header_tail(NodelistCheck& check, char c) {
  const bool digit = is_digit(c);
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
          next = HeaderTail::closing_return;
        }
        break;
      case HeaderTail::trailing_blanks:
        if (c == ' ' || c == '\t') {
          next = HeaderTail::trailing_blanks;
        } else if (c == carriage_return) {
          next = HeaderTail::closing_return;
        }
        break;
      case HeaderTail::other:
      case HeaderTail::closing_return:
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
                            check.tail == HeaderTail::closing_return;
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

namespace {

std::uint16_t crc_by_slices(std::uint16_t crc, const char* p, std::size_t n) {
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

}  // namespace

std::uint16_t crc16_xmodem(std::uint16_t crc, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  if (n >= platform::crc_folding_block && platform::can_fold_crc16()) {
    const std::size_t folded_size = n - n % platform::crc_folding_block;
    unsigned char folded[16];
    platform::fold_crc16(folding, crc, p, folded_size, folded);
    crc = crc_by_slices(0, reinterpret_cast<const char*>(folded), sizeof folded);
    p += folded_size;
    n -= folded_size;
  }
  return crc_by_slices(crc, p, n);
}

void check_nodelist_bytes(NodelistCheck& check, std::string_view bytes) {
  if (check.phase == NodelistCheck::Phase::finished || bytes.empty()) {
    return;
  }
  const char* p = bytes.data();
  std::size_t n = text_length(p, bytes.size());
  const bool text_ends = n < bytes.size();
  if (check.phase == NodelistCheck::Phase::first_line) {
    const void* feed = std::memchr(p, line_feed, n);
    const std::size_t line_part =
        feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - p) : n;
    take_first_line_bytes(check, p, line_part);
    if (feed == nullptr && !text_ends) {
      return;
    }
    check.first_line_ended = feed != nullptr;
    end_first_line(check);
    const std::size_t taken = feed != nullptr ? line_part + 1 : n;
    p += taken;
    n -= taken;
  }
  if (check.phase == NodelistCheck::Phase::body) {
    add_body_bytes(check, p, n);
    if (text_ends) {
      check.phase = NodelistCheck::Phase::finished;
    }
  }
}

NodelistCheckOutcome nodelist_check_outcome(const NodelistCheck& check) {
  // A file without a line feed is all first line.
  if (first_line_is_header(check)) {
    return {true, MissingValue::none, static_cast<std::uint16_t>(check.value), check.crc};
  }
  NodelistCheckOutcome outcome;
  if (check.first_line_size == 0 && !check.first_line_ended) {
    outcome.missing = MissingValue::empty;
  } else if (!check.begins_like_header) {
    outcome.missing = MissingValue::not_a_header;
  } else if (!check.first_line_ended) {
    outcome.missing = MissingValue::cut_in_first_line;
  } else {
    outcome.missing = MissingValue::no_value_at_end;
  }
  return outcome;
}

std::string_view missing_value_reason(MissingValue missing) {
  namespace reason = message::missing_value_reason;
  switch (missing) {
    case MissingValue::empty:
      return reason::empty;
    case MissingValue::cut_in_first_line:
      return reason::cut_in_first_line;
    case MissingValue::not_a_header:
      return reason::not_a_header;
    case MissingValue::none:
    case MissingValue::no_value_at_end:
      break;
  }
  return reason::no_value_at_end;
}
