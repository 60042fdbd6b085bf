// The line test of the scanner, made once from the flag list and then asked
// once per nodelist line: a line with a semicolon or a percent sign
// anywhere is a comment line; any other line is flagged when, read in
// lowercase, it holds a comma followed by one of the flags, anywhere in the
// line (the system name, location and sysop fields included).
//
// The speed trick of the line test, kept as it halves the time of a run on a
// large nodelist: a line longer than a chunk is tested sixteen places at a
// time for comment marks and for commas followed by a flag's first byte;
// only those commas are compared with the flags. Its plain reference is
// classify_by_places, which short lines and the rare flag lists the
// chunks do not cover take, and the rule read literally in the tests.
//
// Invariants:
// - Only the line's own bytes are read: the chunks start at places 0 to
//   size - 17 and the chunk after each (for the byte after a comma) ends
//   at size - 1 at most; the last chunk overlaps the one before it.
// - The line is not changed, and no state is kept from line to line.
// - It is in this header so that the scanner's loop compiles it in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "platform/byte_chunks.h"
#include "text/primitives.h"

// The flags made ready for the test: the flags that can match at all; each
// byte a flag can begin with (each once), and the bit in which a byte of
// the line may differ from it.
struct FlagMatcher {
  FlagList flags;
  bool has_empty_flag = false;  // then every comma is a match
  std::vector<unsigned char> first_bytes;
  std::vector<unsigned char> case_bits;
};

FlagMatcher make_flag_matcher(const FlagList& flags);

enum class LineKind { comment, flagged, plain };

namespace flag_matching {

namespace chunks = platform::chunks;
using platform::chunk_size;

// Does one of the flags follow the comma at `comma`, the text's letters
// read as lowercase?
inline bool any_flag_follows(std::string_view text, std::size_t comma, const FlagList& flags) {
  const std::string_view after(text.data() + comma + 1, text.size() - comma - 1);
  for (const std::string& flag : flags) {
    if (starts_with_lowercased(after, flag)) {
      return true;
    }
  }
  return false;
}

inline bool is_comment_mark(char c) {
  return c == ';' || c == '%';
}

// The test byte by byte, for lines shorter than a chunk and the rare flag
// lists that the chunks do not cover.
LineKind classify_by_places(std::string_view text, const FlagMatcher& matcher);

// Is one of the `candidates` (bits for the places from `at` on) a comma
// that is followed by one of the flags?
inline bool flag_at_candidates(std::string_view text, std::size_t at, std::uint32_t candidates,
                               const FlagMatcher& matcher) {
  for (; candidates != 0; candidates &= candidates - 1) {
    if (any_flag_follows(text, at + platform::lowest_set_bit(candidates), matcher.flags)) {
      return true;
    }
  }
  return false;
}

// A chunk of places at a time: each place is tested for a comment mark and
// for a comma that is followed by a byte that `first_bytes` marks (given
// the chunk of the bytes after the places); only such candidates are
// compared with the flags. The last chunk overlaps the one before it, so
// that no place is left for a slower loop. The chunks end one place before
// the line does: a comma in the last place begins no flag, so only a
// comment mark is looked for there.
template <typename FirstBytes>
inline LineKind classify_by_chunks(std::string_view text, const FlagMatcher& matcher,
                                   FirstBytes first_bytes) {
  const char* const p = text.data();
  const std::size_t last = text.size() - chunk_size - 1;
  bool flagged = false;
  // Tests the places from `at` on; false when one holds a comment mark.
  const auto no_comment_at = [p, text, &matcher, &flagged, first_bytes](std::size_t at) {
    const chunks::ByteChunk here = chunks::load_chunk(p + at);
    const chunks::ChunkMarks comment_marks =
        chunks::equal_to(here, ';') | chunks::equal_to(here, '%');
    const chunks::ChunkMarks candidates =
        chunks::equal_to(here, ',') & first_bytes(chunks::load_chunk(p + at + 1));
    if (chunks::marked_places(comment_marks | candidates) == 0) {
      return true;
    }
    if (chunks::marked_places(comment_marks) != 0) {
      return false;
    }
    flagged = flagged || flag_at_candidates(text, at, chunks::marked_places(candidates), matcher);
    return true;
  };
  for (std::size_t at = 0; at < last; at += chunk_size) {
    if (!no_comment_at(at)) {
      return LineKind::comment;
    }
  }
  if (!no_comment_at(last) || is_comment_mark(text.back())) {
    return LineKind::comment;
  }
  return flagged ? LineKind::flagged : LineKind::plain;
}

}  // namespace flag_matching

// Tells the kind of `line`: a comment line, else a flagged line when it
// holds a comma followed by one of the flags, its letters read as
// lowercase, else a plain line. The line itself is not changed.
//
// The line's letters are read as lowercase without lowercasing a copy of
// it. The byte after the comma must be a flag's first byte; the usual
// single first byte (of "ibn" and "ina") gets a loop of its own.
inline LineKind classify_line(const FlagMatcher& matcher, std::string_view line) {
  namespace chunks = platform::chunks;
  const std::size_t kinds = matcher.first_bytes.size();
  if (line.size() <= platform::chunk_size || matcher.has_empty_flag || kinds == 0) {
    return flag_matching::classify_by_places(line, matcher);
  }
  if (kinds == 1) {
    const unsigned char first = matcher.first_bytes[0];
    const unsigned char case_bit = matcher.case_bits[0];
    return flag_matching::classify_by_chunks(
        line, matcher, [first, case_bit](chunks::ByteChunk next) {
          return chunks::equal_to(chunks::with_bits(next, case_bit), first);
        });
  }
  return flag_matching::classify_by_chunks(
      line, matcher, [&matcher, kinds](chunks::ByteChunk next) {
        chunks::ChunkMarks marks =
            chunks::equal_to(chunks::with_bits(next, matcher.case_bits[0]), matcher.first_bytes[0]);
        for (std::size_t k = 1; k < kinds; ++k) {
          marks = marks | chunks::equal_to(chunks::with_bits(next, matcher.case_bits[k]),
                                           matcher.first_bytes[k]);
        }
        return marks;
      });
}
