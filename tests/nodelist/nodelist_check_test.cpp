/*
 * Tests the CRC-16/XMODEM functions, and on top of them the incremental check that takes a value
 * from a nodelist's first line and runs the CRC over the body. Expected results come from literal
 * tables and from plain reference versions in the test support. checked_in_spans drives the check
 * the way a block-wise reader does: one NodelistCheck object carries the state from span to span,
 * and the outcome is asked for after the last bytes. The random tests use fixed seeds, so a
 * failure can be repeated.
 */
#include "nodelist/nodelist_check.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/plain_nodelist_check.h"

namespace {

using test_support::plain_crc16_xmodem;
using test_support::plain_nodelist_check;

// The check fed `file` in spans that end at the given places.
NodelistCheckOutcome checked_in_spans(std::string_view file, const std::vector<std::size_t>& ends) {
  // `ends` must not decrease and must not exceed the file's size. With a smaller end the unsigned
  // `end - from` would wrap and feed bytes twice, and a start past the size makes substr throw.
  // Equal neighbours are allowed and give an empty span.
  NodelistCheck check;
  std::size_t from = 0;
  for (const std::size_t end : ends) {
    check_nodelist_bytes(check, file.substr(from, end - from));
    from = end;
  }
  // The rest after the last end, which is the whole file when `ends` is empty and an empty span
  // when the last end is the file's size.
  check_nodelist_bytes(check, file.substr(from));
  return nodelist_check_outcome(check);
}

NodelistCheckOutcome checked_whole(std::string_view file) {
  return checked_in_spans(file, {});
}

// An empty `alphabet` stands for all 256 byte values. The generator comes by reference, so
// successive calls go on through one sequence and do not repeat the same bytes.
std::string random_bytes(std::mt19937& random, std::size_t size, std::string_view alphabet) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    // The test for an empty alphabet also keeps the modulo below from dividing by zero.
    c = alphabet.empty() ? static_cast<char>(random() & 0xFF)
                         : alphabet[random() % alphabet.size()];
  }
  return bytes;
}

TEST(Crc16Xmodem, GivesTheKnownValues) {
  EXPECT_EQ(crc16_xmodem(0, ""), 0);
  // The catalogued check value of CRC-16/XMODEM.
  EXPECT_EQ(crc16_xmodem(0, "123456789"), 0x31C3);
  // The length is given because the literal "\0" would become an empty view. A zero byte on a zero
  // register leaves zero.
  EXPECT_EQ(crc16_xmodem(0, std::string(1, '\0')), 0);
  // A byte with the top bit set, which is negative where char is signed. A table index taken from
  // it without a cast to unsigned would go wrong.
  EXPECT_EQ(crc16_xmodem(0, "\x80"), plain_crc16_xmodem(0, "\x80"));
}

// Both forms against the bitwise one: the table's sixteen-byte slices and,
// where the processor has carry-less multiplication, the folds, which take
// texts from 256 bytes on. Every length around the slices, the folds' 16
// and 64 bytes and the fold's threshold, from any register, and continued
// across any place a text is cut.
TEST(Crc16Xmodem, MatchesTheBitwiseFormOnRandomBytes) {
  const struct {
    const char* name;
    std::uint16_t (*crc)(std::uint16_t, std::string_view);
  } forms[] = {{"as chosen", crc16_xmodem}, {"by the table", crc16_xmodem_by_table}};
  std::mt19937 random(20);
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    // Lengths 0 to 100 one by one, then 107, 114 and so on to 226 and 233, then again one by one
    // to 419, so the lengths around 256 are covered without a gap.
    for (std::size_t size = 0; size < 420; size += size < 100 || size > 230 ? 1 : 7) {
      for (int round = 0; round < 8; ++round) {
        const std::string bytes = random_bytes(random, size, "");
        const auto start = static_cast<std::uint16_t>(random());
        ASSERT_EQ(form.crc(start, bytes), plain_crc16_xmodem(start, bytes)) << size;
        // The cut lies from 0 to size - 1, so the first part may be empty while the second has at
        // least one byte. Size 0 is kept away from the modulo.
        const std::size_t cut = size == 0 ? 0 : random() % size;
        // The CRC of a first part is the register to start the second part with. The check of a
        // file in spans rests on this property.
        const std::uint16_t first = form.crc(start, std::string_view(bytes).substr(0, cut));
        ASSERT_EQ(form.crc(first, std::string_view(bytes).substr(cut)),
                  plain_crc16_xmodem(start, bytes));
      }
    }
    // A run of equal bytes, and zeros, which leave some lanes all zero.
    for (const char fill : {'\0', '\xFF', 'A'}) {
      // The register starts nonzero because zeros fed into a zero register give 0 at any length,
      // which would hide an error in the count of bytes.
      const std::string same(1000, fill);
      EXPECT_EQ(form.crc(0x1D0F, same), plain_crc16_xmodem(0x1D0F, same));
    }
    // 300001 is 18750 slices of sixteen bytes and one byte more, so a long run ends with a
    // remainder.
    const std::string large = random_bytes(random, 300001, "");
    EXPECT_EQ(form.crc(0, large), plain_crc16_xmodem(0, large));
  }
}

// `expected` is the value read from the header, not the CRC of the body, and is 0 in the cases
// where no header is recognised.
struct HeaderCase {
  const char* name;
  std::string file;
  bool has_header;
  std::uint16_t expected;
};

// A body whose CRC is known: the catalogued check text.
constexpr std::string_view known_body = "123456789";  // CRC 12739

TEST(NodelistCheck, TakesTheHeaderFormsThatCarryAValue) {
  const std::string body(known_body);
  // The rows mark out the rule: the line starts with ";A", and after its last colon come blanks
  // only, one to five digits up to 65535, then blanks or tabs, then at most one carriage return. A
  // line feed, a 0x1A or the end of the file closes the line. So 00000 is taken, while 000001 is
  // refused for its length and 65536 for its size.
  const HeaderCase cases[] = {
      {"a distributed list's header",
       ";A FidoNet Nodelist for Friday, May 2, 2014 -- Day number 122 : 12739\r\n" + body, true,
       12739},
      {"header ended by a line feed alone", ";A x : 12739\n" + body, true, 12739},
      {"no blank around the colon", ";A x:12739\r\n" + body, true, 12739},
      {"many blanks after the colon", ";A x :     12739\r\n" + body, true, 12739},
      {"trailing blanks and tabs", ";A x : 12739 \t \t\r\n" + body, true, 12739},
      {"only the colon and the value", ";A:12739\r\n" + body, true, 12739},
      {"value 0", ";A x : 0\r\n", true, 0},
      {"value 0 in five digits", ";A x : 00000\r\n", true, 0},
      {"value 65535", ";A x : 65535\r\n", true, 65535},
      {"one digit", ";A x : 7\r\n", true, 7},
      {"the last colon counts", ";A a : b : 99\r\n", true, 99},
      {"a first line without line feed", ";A x : 0", true, 0},
      {"a 0x1A ends the first line", ";A x : 5\x1a\r\nmore", true, 5},
      {"a carriage return at the very end", ";A x : 3\r", true, 3},

      {"value 65536", ";A x : 65536\r\n", false, 0},
      {"six digits", ";A x : 000001\r\n", false, 0},
      {"no digits", ";A x :\r\n", false, 0},
      {"no colon", ";A x 12739\r\n", false, 0},
      {"a tab between colon and value", ";A x :\t12739\r\n", false, 0},
      {"a letter after the value", ";A x : 12739a\r\n", false, 0},
      {"a sign before the value", ";A x : +12739\r\n", false, 0},
      {"a carriage return before the trailing blanks", ";A x : 5\r \r\n", false, 0},
      {"two carriage returns", ";A x : 5\r\r\n", false, 0},
      {"lower-case a", ";a x : 12739\r\n", false, 0},
      {"a blank before the semicolon", " ;A x : 12739\r\n", false, 0},
      {"a blank inside the mark", "; A x : 12739\r\n", false, 0},
      {"a comment line of another kind", ";S x : 12739\r\n", false, 0},
      {"the value on the second line", ";A x\r\n: 12739\r\n", false, 0},
      {"only the mark", ";A", false, 0},
      {"only a semicolon", ";", false, 0},
      {"an empty file", "", false, 0},
      {"a list without a header", ",1,Node,Town,Sysop,-Unpublished-,300,CM\r\n", false, 0},
  };
  for (const HeaderCase& c : cases) {
    const NodelistCheckOutcome outcome = checked_whole(c.file);
    EXPECT_EQ(outcome.has_header, c.has_header) << c.name;
    EXPECT_EQ(outcome.expected, c.expected) << c.name;
    // Many rows have a body that does not match their value, so the CRC is compared with the
    // reference and not with `expected`.
    EXPECT_EQ(outcome.computed, plain_nodelist_check(c.file).computed) << c.name;
    // The reference is held to the literal answers too, since the later tests rely on it alone.
    EXPECT_EQ(plain_nodelist_check(c.file).has_header, c.has_header) << c.name << " (reference)";
  }
}

// `counted` holds the bytes the CRC runs over: the body cut at its first 0x1A, with a line feed
// that has no carriage return before it turned into CR LF.
struct BodyCase {
  const char* name;
  std::string body;  // after the header line
  std::string counted;
};

TEST(NodelistCheck, CountsTheBodyUpToTheFirstEofMarker) {
  // Two rows give their lengths because a string built from a plain literal would stop at the NUL.
  // The literal with "e" after 0x1A is split because a hex escape takes in following hex digits.
  const BodyCase cases[] = {
      {"lines ended by CR LF", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"lines ended by LF count as CR LF", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"mixed line ends", "one\ntwo\r\nthree\n", "one\r\ntwo\r\nthree\r\n"},
      {"an empty line at the start", "\nx\n", "\r\nx\r\n"},
      {"a lone carriage return counts as it is", "a\rb\n", "a\rb\r\n"},
      {"a second carriage return before LF", "a\r\r\n", "a\r\r\n"},
      {"the closing 0x1A and what follows do not count", "one\r\n\x1atrailing\r\n", "one\r\n"},
      {"a 0x1A inside a line ends the body",
       "on\x1a"
       "e\r\n",
       "on"},
      {"a body without 0x1A", "one\r\ntwo", "one\r\ntwo"},
      {"an empty body", "", ""},
      {"a NUL byte counts", std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)},
      {"bytes from 0x80 up count", "\xe4\xf6\xfc\n", "\xe4\xf6\xfc\r\n"},
  };
  for (const BodyCase& c : cases) {
    // The value comes from `counted` and goes into the header of a file that holds `body`. The
    // check can hold only if it turns one into the other.
    const std::uint16_t value = plain_crc16_xmodem(0, c.counted);
    const std::string file = ";A x : " + std::to_string(value) + "\r\n" + c.body;
    const NodelistCheckOutcome outcome = checked_whole(file);
    EXPECT_TRUE(outcome.has_header) << c.name;
    EXPECT_EQ(outcome.computed, value) << c.name;
    EXPECT_TRUE(check_value_holds(outcome)) << c.name;
  }
  // The body with its known value, and one byte changed.
  EXPECT_EQ(checked_whole(";A x : 12739\r\n123456789").computed, 12739);
  // The 0x1A is not counted, so the value is still that of the nine digits. Below, a changed last
  // digit and a missing last digit must both fail.
  EXPECT_TRUE(check_value_holds(checked_whole(";A x : 12739\r\n123456789\x1a")));
  EXPECT_FALSE(check_value_holds(checked_whole(";A x : 12739\r\n123456780\x1a")));
  EXPECT_FALSE(check_value_holds(checked_whole(";A x : 12739\r\n12345678")));
}

TEST(NodelistCheck, HoldsForAListWithoutHeaderAndOneWithTheRightValue) {
  // Without a header there is no value to compare with, and the check holds whatever the body is.
  EXPECT_TRUE(check_value_holds(checked_whole("no header\r\n123456789")));
  EXPECT_TRUE(check_value_holds(checked_whole(";A x : 12739\r\n123456789")));
  const NodelistCheckOutcome wrong = checked_whole(";A x : 12738\r\n123456789");
  EXPECT_FALSE(check_value_holds(wrong));
  EXPECT_EQ(wrong.expected, 12738);
  EXPECT_EQ(wrong.computed, 12739);
}

// Spans may end anywhere: inside the mark, the value or the trailing
// blanks, between a carriage return and its line feed, right before or
// after the header's line feed or a 0x1A, and spans may be empty.
TEST(NodelistCheck, GivesTheSameOutcomeHoweverTheFileIsCutIntoSpans) {
  const std::string files[] = {
      ";A Day number 122 : 12739\r\n123456789",
      ";A x : 12739 \t\r\n1234\r\n56\n789\r\n\x1atail\n",
      ";A x : 0",
      ";A x : 5\r",
      "no header\r\nbody\n",
      ";A x : 99\n\n\r\n\r\r\n\n",
      ";A : 1\r\nab\x1a\n",
  };
  for (const std::string& file : files) {
    const NodelistCheckOutcome whole = checked_whole(file);
    // The uncut file is compared with the reference first. The cut ones then need only agree with
    // the uncut one.
    const NodelistCheckOutcome reference = plain_nodelist_check(file);
    EXPECT_EQ(whole.has_header, reference.has_header) << file;
    EXPECT_EQ(whole.expected, reference.expected) << file;
    EXPECT_EQ(whole.computed, reference.computed) << file;
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
      for (std::size_t second = cut; second <= file.size(); ++second) {
        // Naming `cut` twice puts an empty span at each cut. With `second` running from `cut` to
        // the size, the eight bytes of ";A x : 0" give 45 ways to cut.
        const NodelistCheckOutcome split = checked_in_spans(file, {cut, cut, second});
        ASSERT_EQ(split.has_header, whole.has_header)
            << file << " cut at " << cut << ", " << second;
        ASSERT_EQ(split.expected, whole.expected) << file << " cut at " << cut << ", " << second;
        ASSERT_EQ(split.computed, whole.computed) << file << " cut at " << cut << ", " << second;
      }
    }
  }
}

// Random lists with line ends of every kind and a header that is often
// valid, fed in random spans, some longer than the slices and some of one
// byte, against the reference.
TEST(NodelistCheck, MatchesTheReferenceOnRandomListsInRandomSpans) {
  std::mt19937 random(122);
  const char* headers[] = {";A x : ", ";A x :", ";A  :  ", ";a x : ", ";A x ", ""};
  for (int round = 0; round < 3000; ++round) {
    // Three of the six beginnings can make a header. Values from 65536 to 69999 and stray carriage
    // returns after the digits spoil some of those.
    std::string file = headers[random() % 6] + std::to_string(random() % 70000) +
                       random_bytes(random, random() % 3, " \t\r") + (random() % 4 ? "\r\n" : "\n");
    // The second alphabet has a 0x1A among its 13 bytes, so those bodies mostly end early. The
    // first has none and lets long bodies count in full.
    file += random_bytes(random, random() % 400, random() % 2 ? "ab\r\n" : "abc,:;0123\r\n\x1a");
    std::vector<std::size_t> ends;
    // The first end is 0 and a step may be 0, so empty spans occur at the start and in between.
    // The ends stay in order and below the file's size.
    for (std::size_t at = 0; at < file.size(); at += random() % (random() % 2 ? 3 : 70)) {
      ends.push_back(at);
    }
    const NodelistCheckOutcome split = checked_in_spans(file, ends);
    const NodelistCheckOutcome reference = plain_nodelist_check(file);
    ASSERT_EQ(split.has_header, reference.has_header) << file;
    ASSERT_EQ(split.expected, reference.expected) << file;
    ASSERT_EQ(split.computed, reference.computed) << file;
  }
}

// A header longer than a span, and a long list in the blocks the reader
// reads.
TEST(NodelistCheck, TakesALongHeaderAndALongBody) {
  // The colon and the value come after more than 700000 bytes, in the last of the five spans, so
  // the header's state must survive four span ends. The first of these separates the semicolon
  // from the A.
  const std::string long_header = ";A" + std::string(700000, 'x') + " : 12739\r\n123456789";
  EXPECT_TRUE(check_value_holds(checked_in_spans(long_header, {1, 2, 65536, 300000})));
  // Asked separately because the check also holds when no header is found, so the line above alone
  // would not notice a lost header.
  EXPECT_TRUE(checked_in_spans(long_header, {1, 2, 65536, 300000}).has_header);

  std::mt19937 random(1);
  std::string body;
  while (body.size() < 3000000) {
    body += random_bytes(random, random() % 150, "abcdefghij,:0123456789") +
            (random() % 10 ? "\r\n" : "\n");
  }
  // The header line is not part of the counted bytes, so the value can be worked out under a
  // header with value 0 and then written into the real one.
  const std::string file =
      ";A x : " + std::to_string(plain_nodelist_check(";A x : 0\r\n" + body).computed) + "\r\n" +
      body + "\x1a";
  std::vector<std::size_t> blocks;
  // The ends are multiples of the block size below the file's size. What is left after the last
  // one goes in as the final, mostly shorter, span.
  for (std::size_t at = 262144; at < file.size(); at += 262144) {
    blocks.push_back(at);
  }
  EXPECT_TRUE(check_value_holds(checked_in_spans(file, blocks)));
}

}  // namespace
