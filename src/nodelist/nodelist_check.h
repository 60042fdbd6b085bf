// The check value of a nodelist, so that a list cut short or damaged in
// transfer is told from a whole one. A distributed nodelist's first line,
// its header, ends in the CRC of the rest of the file:
//
//   ;A FidoNet Nodelist for Friday, May 2, 2014 -- Day number 122 : 22374
//
// The check is made while the file is read: the reader hands it the raw
// bytes in the blocks it reads, in order and once, of any size; a block may
// end anywhere, inside the header or between a carriage return and its
// line feed. It prints nothing; the caller reports the outcome.
// The rules of the header, the body and the value are written at the top
// of nodelist_check.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// CRC-16/XMODEM of `bytes`, continued from `crc` (0 for the first bytes).
std::uint16_t crc16_xmodem(std::uint16_t crc, std::string_view bytes);

// Where the end of the first line stands while its bytes arrive: after
// bytes that cannot end a header, after a colon and blanks, after its
// digits, after blanks or tabs behind the digits, or after a carriage
// return behind those.
enum class HeaderTail : unsigned char { other, colon, digits, trailing_blanks, closing_return };

struct NodelistCheck {
  enum class Phase : unsigned char {
    first_line,  // the header's bytes are arriving
    body,        // the header holds a value, the body's bytes are arriving
    finished     // nothing more counts: no header, or the body has ended
  };
  Phase phase = Phase::first_line;

  // The first line, as far as it has arrived.
  std::size_t first_line_size = 0;
  bool first_line_ended = false;    // its line feed has arrived
  bool begins_like_header = false;  // its first two bytes are ";A"
  HeaderTail tail = HeaderTail::other;
  int value_digits = 0;     // the digits at its end, once `tail` has reached them
  std::uint32_t value = 0;  // their value

  // The body, as far as it has arrived.
  std::uint16_t crc = 0;
  bool after_carriage_return = false;  // the body's last byte so far is a carriage return
  // Room for the bytes of a block as they count, a carriage return before
  // each lone line feed.
  std::string counted;
};

// Takes the next raw bytes of the file.
void check_nodelist_bytes(NodelistCheck& check, std::string_view bytes);

// Why a list carries no check value: a distributed nodelist always does,
// so one without is a damaged or a foreign file.
enum class MissingValue : unsigned char {
  none,               // it has a header
  empty,              // its text is empty (no byte, or a 0x1A first)
  cut_in_first_line,  // the text ends inside a first line that begins like a header
  not_a_header,       // the first line does not begin with ";A"
  no_value_at_end,    // it does, but it does not end in a check value
};

struct NodelistCheckOutcome {
  bool has_header = false;  // false: the list carries no check value, nothing to compare
  MissingValue missing = MissingValue::none;  // why, when it carries none
  std::uint16_t expected = 0;                 // the header's value
  std::uint16_t computed = 0;                 // the value of the body
};

// What the bytes taken so far give, once the file was read to its end (or
// to its first 0x1A).
NodelistCheckOutcome nodelist_check_outcome(const NodelistCheck& check);

// True unless the list has a header whose value its body does not give.
inline bool check_value_holds(const NodelistCheckOutcome& outcome) {
  return !outcome.has_header || outcome.expected == outcome.computed;
}

// The text of the reason line for a list that carries no check value.
std::string_view missing_value_reason(MissingValue missing);
