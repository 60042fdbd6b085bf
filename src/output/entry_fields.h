// The fields of a flagged entry, as host extraction reads them: the address
// and the nodelist line taken as one text, a blank between them, split at
// commas, blanks and line feeds. The text is a private copy, which the
// rules change in place as they test it (lowercasing, colons into blanks),
// so that a field once tested reads lowercase from then on.
//
// Field 0 is the address (up to its first blank, should it hold one). For
// an ordinary node field 1 is the node number, then come the system name,
// location, sysop and phone; for a structure entry field 1 is the keyword
// and the others follow one place later. The rules read fields 0 to 5 by
// number, and later fields only as flags, which hold a colon.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_chunks.h"
#include "text/primitives.h"

// The fields that can be read by number: 0 to 5.
constexpr std::size_t numbered_fields = 6;

// Working space reused from entry to entry; its text only grows.
struct EntryFields {
  // The address, a blank and the line (`size` bytes), then 80 line feeds:
  // every field has 16 bytes of the text after it, and the entry with at
  // least 16 of them fills whole words of 64 bytes.
  std::string text;
  std::size_t size = 0;
  std::array<TextSpan, numbered_fields> numbered{};  // fields 0 to 5
  std::size_t numbered_count = 0;                    // fewer when the entry has fewer
  char* lowered_to = nullptr;                        // fields 3 to 5 are lowercase up to here
};

// Copies the entry into `fields.text` and splits off its numbered fields.
void take_entry(EntryFields& fields, std::string_view address, std::string_view line);

// Field `k` (0 to 5), or an empty span when the entry has fewer fields.
inline TextSpan field(const EntryFields& fields, std::size_t k) {
  return k < fields.numbered_count ? fields.numbered[k] : TextSpan{};
}

// A walk over the fields from field 3 on that hold a colon, in order. It
// leaves every field that can be read (the numbered ones and those with a
// colon) as a walk over all fields from 3 on leaves them that lowercases
// each field as it comes to it: when a field is handed out, it and every
// field before it are lowercase, the fields after it not yet; when the walk
// ends, all of them are. Between two steps the caller may lowercase fields
// and turn the colons of the field handed out into blanks; a later walk
// over the same entry then no longer finds that field.
struct ColonWalk {
  char* searched_to = nullptr;  // the next colon is looked for from here
};

ColonWalk start_colon_walk(const EntryFields& fields);

// The next field with a colon, lowercased, in `found`; false when the walk
// is over.
bool next_colon_field(EntryFields& fields, ColonWalk& walk, TextSpan& found);

// The operations the rules make on the fields, with the meaning of their
// plain forms in text/primitives.h, for the short fields and needles of an
// entry. Each takes a piece of an entry's text, a field or a part of one,
// and looks at 16 bytes at a time, reading up to 16 bytes past the piece's
// end, which are still the entry's text.

// contains(text, needle): does `needle` occur in `text`, byte for byte (an
// empty needle always)? Compiled into each caller, for its own needle. A
// text shorter than 8 bytes, such as a node number tested for the
// structure keywords, is compared place by place, first byte first; a
// longer one, or a needle of one byte, 16 places at once: the bits of the
// places where the needle's first byte stands, those where its second byte
// stands shifted by one, and so on, are combined.
inline bool field_contains(TextSpan text, std::string_view needle) {
  if (needle.size() > text.size) {
    return false;
  }
  if (needle.empty()) {
    return true;
  }
  const std::size_t last = text.size - needle.size();  // the last place it can start
  if (text.size < 8 && needle.size() > 1) {
    return contains(text.view(), needle);
  }
  namespace chunks = platform::chunks;
  const auto byte_of = [needle](std::size_t j) { return static_cast<unsigned char>(needle[j]); };
  for (std::size_t at = 0; at <= last; at += platform::chunk_size) {
    chunks::ChunkMarks marks = chunks::equal_to(chunks::load_chunk(text.data + at), byte_of(0));
    for (std::size_t j = 1; j < needle.size(); ++j) {
      marks = marks & chunks::equal_to(chunks::load_chunk(text.data + at + j), byte_of(j));
    }
    std::uint32_t starts = chunks::marked_places(marks);
    if (last - at < 15) {
      starts &= (std::uint32_t{2} << (last - at)) - 1;
    }
    if (starts != 0) {
      return true;
    }
  }
  return false;
}

// The flag test of a walk and what a flag gives, in one look at the
// field: which of the needles `first` and `second` it contains, as
// field_contains tells it (`first` tried first); and for one found, the
// field with its colons turned into blanks (colons_to_spaces) and its
// second word then (second_word_of). A field of at most 63 bytes that
// holds no blank and no byte up to 13 (as the walk's fields do), tested
// for needles of 1 to 4 bytes, is looked at in chunks: the places where
// each needle begins, and those of its colons, become the bits of one
// word, from which the second word follows, its separators being the
// colons alone. Reads up to 20 bytes past the field, which are still the
// entry's text. Any other field takes the plain operations.
struct FlagField {
  int needle = 0;  // 0: neither needle, 1: `first`, 2: `second`
  TextSpan word;   // the second word, for a needle found; else empty
};

// The same by the plain operations, which read_flag_field takes for any
// other field.
FlagField read_flag_field_plainly(TextSpan field, std::string_view first, std::string_view second);

namespace flag_field_detail {

// The places where `needle` (1 to 4 bytes) begins in the chunk from `p`
// on, as bits.
inline std::uint32_t needle_starts(const char* p, std::string_view needle) {
  namespace chunks = platform::chunks;
  chunks::ChunkMarks marks =
      chunks::equal_to(chunks::load_chunk(p), static_cast<unsigned char>(needle[0]));
  for (std::size_t j = 1; j < needle.size(); ++j) {
    marks =
        marks & chunks::equal_to(chunks::load_chunk(p + j), static_cast<unsigned char>(needle[j]));
  }
  return chunks::marked_places(marks);
}

// The bits from `from` (below 64) on.
inline std::uint64_t from_place(std::size_t from) {
  return ~std::uint64_t{0} << from;
}

}  // namespace flag_field_detail

// Compiled into each caller, for its own needles.
inline FlagField read_flag_field(TextSpan field, std::string_view first, std::string_view second) {
  namespace chunks = platform::chunks;
  using flag_field_detail::from_place;
  using flag_field_detail::needle_starts;
  const std::size_t n = field.size;
  constexpr std::size_t longest_field = 63;  // a place past the field is left in the word
  constexpr std::size_t longest_needle = 4;
  if (n > longest_field || first.empty() || second.empty() || first.size() > longest_needle ||
      second.size() > longest_needle || n < first.size() || n < second.size()) {
    return read_flag_field_plainly(field, first, second);
  }
  std::uint64_t first_starts = 0;
  std::uint64_t second_starts = 0;
  std::uint64_t colons = 0;
  std::uint64_t others = 0;  // blanks and bytes up to 13: the plain way decides
  for (std::size_t at = 0; at < n; at += platform::chunk_size) {
    const char* const p = field.data + at;
    const chunks::ByteChunk bytes = chunks::load_chunk(p);
    first_starts |= std::uint64_t{needle_starts(p, first)} << at;
    second_starts |= std::uint64_t{needle_starts(p, second)} << at;
    colons |= std::uint64_t{chunks::marked_places(chunks::equal_to(bytes, ':'))} << at;
    others |= std::uint64_t{chunks::marked_places(chunks::equal_to(bytes, ' ') |
                                                  chunks::at_most(bytes, '\r'))}
              << at;
  }
  const std::uint64_t within = ~from_place(n);
  if ((others & within) != 0) {
    return read_flag_field_plainly(field, first, second);
  }
  const int needle = (first_starts & ~from_place(n - first.size() + 1)) != 0     ? 1
                     : (second_starts & ~from_place(n - second.size() + 1)) != 0 ? 2
                                                                                 : 0;
  if (needle == 0) {
    return {};
  }
  colons &= within;
  for (std::uint64_t c = colons; c != 0; c &= c - 1) {
    field.data[platform::lowest_set_bit(c)] = ' ';
  }
  // The words are the places that are no colon; the places past the field
  // end the last one.
  const std::uint64_t words = ~colons & within;
  if (words == 0) {
    return {needle, {}};
  }
  const std::size_t first_end =
      platform::lowest_set_bit(~words & from_place(platform::lowest_set_bit(words)));
  const std::uint64_t after_first = words & from_place(first_end);
  if (after_first == 0) {
    return {needle, {}};
  }
  const std::size_t start = platform::lowest_set_bit(after_first);
  const std::size_t end = platform::lowest_set_bit(~words & from_place(start));
  return {needle, {field.data + start, end - start}};
}

// lower_in_place(): A to Z become a to z.
void lower_field(TextSpan text);

// lower_contains(text, needle): lowercases `text` in place, then tells
// whether it contains `needle`.
inline bool lower_field_contains(TextSpan text, std::string_view needle) {
  lower_field(text);
  return field_contains(text, needle);
}

// second_word(): the second word of `text`, as a piece of the entry's
// text, or an empty span.
inline TextSpan second_word_of(TextSpan text) {
  const std::string_view word = second_word(text.view());
  if (word.empty()) {
    return {};
  }
  return {text.data + (word.data() - text.data), word.size()};
}
