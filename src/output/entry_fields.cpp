#include "output/entry_fields.h"

#include <algorithm>
#include <cstring>

// The speed tricks of this file, kept as each saves more than 5% of a run
// on a large nodelist: fields 0 to 5 are found from the delimiters marked
// sixteen bytes at a time, 64 bits a word, and the fields are lowercased
// sixteen bytes at a time. Their plain reference is the split of the whole
// entry and the walk over every field in tests/support/plain_entry_walk.h,
// which the tests and the host extraction fuzz target compare with.
//
// Invariants:
// - `text` holds the entry (`size` bytes) and then `end_mark` (80) line
//   feeds, so every field has at least 16 bytes of the text after it and
//   the entry with 16 of them fills whole words of 64 bytes: the marking
//   and the lowercasing may read and write up to 16 bytes past a field,
//   and field_contains may read up to 16 bytes past its text, all within
//   `text`.
// - The marking only reads. The lowercasing writes whole chunks of 16
//   bytes back, the bytes past the field as they were read; the line
//   feeds after the entry are never changed.
// - read_flag_field's chunks start within the field and it loads up to
//   three bytes past each, so it reads up to 20 bytes past the field; it
//   writes single blanks at the field's own colons.
// - `lowered_to`: the fields from 3 to the last numbered one are
//   lowercase up to here. The walk moves it to the end of each field it
//   hands out (not past the last numbered field), and to the end of that
//   field when it is over.
//
// Why this gives what a split of the whole entry gives.
//
// A field is a run of bytes between two delimiters. The delimiters are
// marked a bit per byte, sixteen bytes at a time, word of 64 bytes after
// word, until fields 0 to 5 are found: a field starts where a byte that is
// no delimiter follows a delimiter (or the entry's start) and ends at the
// next delimiter. A later field with a colon is found from its colon, and
// runs from the nearest delimiter before it to the nearest after it:
// before it there is at least the delimiter that ended field 5, after it
// at least the line feed after the entry.
//
// The rules change the text only by lowercasing, which leaves every
// delimiter and colon as it is, and by turning the colons of a field handed
// out into blanks. Those blanks lie inside that field, which then holds no
// colon, so no later search starts inside it, and a search from another
// field's colon meets that field's own delimiters first: every field read
// later has the bounds it had when the entry was taken.
//
// Lowercasing follows the walk: the numbered fields from 3 on up to the
// end of each field handed out, and the field itself, as when each field
// is lowercased in turn. The fields past field 5 without a colon are never
// read, so their letter case does not matter.

namespace {

namespace chunks = platform::chunks;

constexpr std::size_t word_bits = 64;
constexpr std::size_t piece = platform::chunk_size;  // bytes looked at together
constexpr std::size_t end_mark = word_bits + piece;  // line feeds after the entry
constexpr char line_feeds[piece] = {'\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n',
                                    '\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n'};

// Letters and digits, most of a field, lie above all three and pass with
// one comparison.
bool is_entry_delimiter(char c) {
  return c <= ',' && (c == ',' || c == ' ' || c == '\n');
}

std::uint32_t delimiters_at(const char* p) {
  const chunks::ByteChunk bytes = chunks::load_chunk(p);
  return chunks::marked_places(chunks::equal_to(bytes, ',') | chunks::equal_to(bytes, ' ') |
                               chunks::equal_to(bytes, '\n'));
}

// The delimiters of the word of 64 bytes from `p` on.
std::uint64_t delimiter_word(const char* p) {
  std::uint64_t delimiters = 0;
  for (std::size_t k = 0; k < word_bits / piece; ++k) {
    delimiters |= std::uint64_t{delimiters_at(p + k * piece)} << (k * piece);
  }
  return delimiters;
}

// The first colon at or after `from`, or `end` when there is none before
// it; the text after `end` is line feeds.
std::size_t next_colon(const char* data, std::size_t from, std::size_t end) {
  const std::size_t at = std::string_view(data, end).find(':', from);
  return at == std::string_view::npos ? end : at;
}

// The first delimiter after `from`; there is one.
std::size_t next_delimiter(const char* data, std::size_t from) {
  std::size_t at = from + 1;
  while (!is_entry_delimiter(data[at])) {
    ++at;
  }
  return at;
}

// The last delimiter before `before`; there is one.
std::size_t previous_delimiter(const char* data, std::size_t before) {
  std::size_t at = before - 1;
  while (!is_entry_delimiter(data[at])) {
    --at;
  }
  return at;
}

// Fields 0 to 5. Going through the delimiter bits, a field starts at a
// byte that is no delimiter after one that is, and ends at a delimiter
// after one that is not; starts and ends take turns. The entry is marked
// word by word, only as far as these fields reach.
void split_numbered_word_by_word(EntryFields& fields) {
  char* const data = fields.text.data();
  const std::size_t words = (fields.size + piece + word_bits - 1) / word_bits;
  std::size_t count = 0;
  bool in_field = false;
  std::size_t start = 0;
  std::uint64_t before = 1;  // the place before the entry counts as a delimiter
  for (std::size_t w = 0; w < words && count < numbered_fields; ++w) {
    const std::uint64_t delimiters = delimiter_word(data + w * word_bits);
    const std::uint64_t after_delimiter = delimiters << 1 | before;
    std::uint64_t turns = (~delimiters & after_delimiter) | (delimiters & ~after_delimiter);
    before = delimiters >> (word_bits - 1);
    while (turns != 0) {
      const std::size_t at = w * word_bits + platform::lowest_set_bit(turns);
      if (in_field) {
        fields.numbered[count++] = {data + start, at - start};
        if (count == numbered_fields) {
          break;
        }
      } else {
        start = at;
      }
      in_field = !in_field;
      turns &= turns - 1;
    }
  }
  fields.numbered_count = count;
}

// 128 bits, one per byte of an entry's first two words.
struct TwoWords {
  std::uint64_t low;
  std::uint64_t high;
};

// The lowest place set in `bits`, in `place`, and cleared there; false
// when none is set. The word is chosen without a branch.
bool take_lowest(TwoWords& bits, std::size_t& place) {
  const bool in_low = bits.low != 0;
  const std::uint64_t word = in_low ? bits.low : bits.high;
  if (word == 0) {
    return false;
  }
  place = platform::lowest_set_bit(word) + (in_low ? 0 : word_bits);
  const std::uint64_t rest = word & (word - 1);
  bits.low = in_low ? rest : 0;
  bits.high = in_low ? bits.high : rest;
  return true;
}

// The same for the usual entry, whose fields 0 to 5 end within its first
// two words: the starts and the ends of the fields as bits of their own,
// the first six of each taken in turn, without the test of which comes
// next. Any other entry goes word by word.
void split_numbered(EntryFields& fields) {
  char* const data = fields.text.data();
  if (fields.size + piece > word_bits) {
    const std::uint64_t first = delimiter_word(data);
    const std::uint64_t second = delimiter_word(data + word_bits);
    const std::uint64_t first_after = first << 1 | 1;
    const std::uint64_t second_after = second << 1 | first >> (word_bits - 1);
    TwoWords starts{~first & first_after, ~second & second_after};
    TwoWords ends{first & ~first_after, second & ~second_after};
    std::size_t k = 0;
    for (; k < numbered_fields; ++k) {
      std::size_t start = 0;
      std::size_t end = 0;
      if (!take_lowest(starts, start) || !take_lowest(ends, end)) {
        break;
      }
      fields.numbered[k] = {data + start, end - start};
    }
    if (k == numbered_fields) {
      fields.numbered_count = numbered_fields;
      return;
    }
  }
  split_numbered_word_by_word(fields);
}

// Writes all 16 bytes of each piece back, changed or as they were: the
// text goes on for at least 16 bytes after every field.
void lower_bytes(char* from, char* to) {
  for (char* p = from; p < to; p += piece) {
    const chunks::ChunkMarks places =
        chunks::first_places(std::min(piece, static_cast<std::size_t>(to - p)));
    chunks::store_chunk(p, chunks::lowercase_at(chunks::load_chunk(p), places));
  }
}

char* end_of(TextSpan span) {
  return span.data + span.size;
}

void lower_numbered_up_to(EntryFields& fields, char* to) {
  if (to > fields.lowered_to) {
    lower_bytes(fields.lowered_to, to);
    fields.lowered_to = to;
  }
}

}  // namespace

void take_entry(EntryFields& fields, std::string_view address, std::string_view line) {
  const std::size_t size = address.size() + 1 + line.size();
  fields.size = size;
  if (fields.text.size() < size + end_mark) {
    fields.text.resize(size + end_mark);
  }
  char* const data = fields.text.data();
  std::memcpy(data, address.data(), address.size());
  data[address.size()] = ' ';
  std::memcpy(data + address.size() + 1, line.data(), line.size());
  // Whole words of 64 bytes with at least 16 line feeds after the entry;
  // the line feeds are written as five pieces whatever the entry's length.
  for (std::size_t k = 0; k < end_mark / piece; ++k) {
    std::memcpy(data + size + k * piece, line_feeds, piece);
  }
  split_numbered(fields);
  fields.lowered_to = fields.numbered_count > 3 ? fields.numbered[3].data : nullptr;
}

ColonWalk start_colon_walk(const EntryFields& fields) {
  return {fields.numbered_count > 3 ? fields.numbered[3].data : nullptr};
}

bool next_colon_field(EntryFields& fields, ColonWalk& walk, TextSpan& found) {
  if (walk.searched_to == nullptr) {
    return false;
  }
  char* const data = fields.text.data();
  const std::size_t colon =
      next_colon(data, static_cast<std::size_t>(walk.searched_to - data), fields.size);
  const TextSpan last = fields.numbered[fields.numbered_count - 1];
  if (colon == fields.size) {
    lower_numbered_up_to(fields, end_of(last));
    walk.searched_to = nullptr;
    return false;
  }
  found = {};
  for (std::size_t k = 3; k < fields.numbered_count; ++k) {
    if (data + colon < end_of(fields.numbered[k])) {
      found = fields.numbered[k];
      break;
    }
  }
  if (found.data == nullptr) {
    const std::size_t start = previous_delimiter(data, colon) + 1;
    const std::size_t end = next_delimiter(data, colon);
    found = {data + start, end - start};
    lower_bytes(found.data, end_of(found));
  }
  walk.searched_to = end_of(found);
  lower_numbered_up_to(fields, std::min(walk.searched_to, end_of(last)));
  return true;
}

void lower_field(TextSpan text) {
  lower_bytes(text.data, end_of(text));
}

FlagField read_flag_field_plainly(TextSpan field, std::string_view first, std::string_view second) {
  const int needle = field_contains(field, first) ? 1 : field_contains(field, second) ? 2 : 0;
  if (needle == 0) {
    return {};
  }
  colons_to_spaces(field);
  return {needle, second_word_of(field)};
}
