#include "output/entry_fields.h"

#include <algorithm>
#include <cstring>

// Why this gives what a split of the whole entry gives.
//
// The delimiters and the colons of the whole entry are marked once, a bit
// per byte, sixteen bytes at a time. A field is a run of bytes between two
// delimiters, so the numbered fields start where a byte that is no
// delimiter follows a delimiter (or the entry's start) and end at the next
// delimiter; a later field with a colon runs from the nearest delimiter
// before its colon to the nearest after it: before it there is at least
// the delimiter that ended field 5, after it at least the line feed after
// the entry.
//
// The rules change the text only by lowercasing, which leaves every
// delimiter and colon as it is, and by turning the colons of a field handed
// out into blanks. Those blanks lie inside that field, between the same
// delimiters as before, so the marks still tell where every field starts
// and ends, as the fields were split when the entry was taken. A colon so
// turned is still marked; the walk passes over a mark whose byte is no
// colon any more, so a later walk does not find that field again.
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

// The first place at or after `from` whose bit is set, or words * 64 when
// there is none.
std::size_t next_bit(const std::vector<std::uint64_t>& bits, std::size_t words, std::size_t from) {
  std::size_t w = from / word_bits;
  if (w >= words) {
    return words * word_bits;
  }
  std::uint64_t word = bits[w] & (~std::uint64_t{0} << (from % word_bits));
  while (word == 0) {
    if (++w == words) {
      return words * word_bits;
    }
    word = bits[w];
  }
  return w * word_bits + platform::lowest_set_bit(word);
}

// The last place before `before` whose bit is set; there is one.
std::size_t previous_bit(const std::vector<std::uint64_t>& bits, std::size_t before) {
  std::size_t w = before / word_bits;
  std::uint64_t word = bits[w] & ((std::uint64_t{1} << (before % word_bits)) - 1);
  while (word == 0) {
    word = bits[--w];
  }
  return w * word_bits + platform::highest_set_bit(word);
}

void mark_bytes(EntryFields& fields) {
  const char* const data = fields.text.data();
  for (std::size_t w = 0; w < fields.words; ++w) {
    std::uint64_t delimiters = 0;
    std::uint64_t colons = 0;
    for (std::size_t k = 0; k < word_bits / piece; ++k) {
      const chunks::ByteChunk bytes = chunks::load_chunk(data + w * word_bits + k * piece);
      const chunks::ChunkMarks delimiter_marks = chunks::equal_to(bytes, ',') |
                                                 chunks::equal_to(bytes, ' ') |
                                                 chunks::equal_to(bytes, '\n');
      delimiters |= std::uint64_t{chunks::marked_places(delimiter_marks)} << (k * piece);
      colons |= std::uint64_t{chunks::marked_places(chunks::equal_to(bytes, ':'))} << (k * piece);
    }
    fields.delimiter_bits[w] = delimiters;
    fields.colon_bits[w] = colons;
  }
}

// Fields 0 to 5. Going through the delimiter bits, a field starts at a
// byte that is no delimiter after one that is, and ends at a delimiter
// after one that is not; starts and ends take turns.
void split_numbered(EntryFields& fields) {
  char* const data = fields.text.data();
  std::size_t count = 0;
  bool in_field = false;
  std::size_t start = 0;
  std::uint64_t before = 1;  // the place before the entry counts as a delimiter
  for (std::size_t w = 0; w < fields.words && count < numbered_fields; ++w) {
    const std::uint64_t delimiters = fields.delimiter_bits[w];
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

// The second word as first_two_words() finds it, byte by byte.
TextSpan second_word_one_by_one(TextSpan text) {
  std::size_t i = 0;
  for (int word = 0; word < 2; ++word) {
    while (i < text.size && is_word_separator(text.data[i])) {
      ++i;
    }
    const std::size_t start = i;
    while (i < text.size && !is_word_separator(text.data[i])) {
      ++i;
    }
    if (word == 1 && i > start) {
      return {text.data + start, i - start};
    }
  }
  return {};
}

}  // namespace

void take_entry(EntryFields& fields, std::string_view address, std::string_view line) {
  const std::size_t size = address.size() + 1 + line.size();
  fields.size = size;
  // Whole words of 64 bytes with at least 16 line feeds after the entry;
  // the line feeds are written as five pieces whatever the entry's length.
  fields.words = (size + piece + word_bits - 1) / word_bits;
  if (fields.text.size() < size + end_mark) {
    fields.text.resize(size + end_mark);
    fields.delimiter_bits.resize(fields.words);
    fields.colon_bits.resize(fields.words);
  }
  char* const data = fields.text.data();
  std::memcpy(data, address.data(), address.size());
  data[address.size()] = ' ';
  std::memcpy(data + address.size() + 1, line.data(), line.size());
  for (std::size_t k = 0; k < end_mark / piece; ++k) {
    std::memcpy(data + size + k * piece, line_feeds, piece);
  }
  mark_bytes(fields);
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
  std::size_t colon = static_cast<std::size_t>(walk.searched_to - data);
  for (;; ++colon) {
    colon = next_bit(fields.colon_bits, fields.words, colon);
    if (colon >= fields.size) {
      lower_numbered_up_to(fields, end_of(fields.numbered[fields.numbered_count - 1]));
      walk.searched_to = nullptr;
      return false;
    }
    if (data[colon] == ':') {
      break;
    }
  }
  const TextSpan last = fields.numbered[fields.numbered_count - 1];
  found = {};
  for (std::size_t k = 3; k < fields.numbered_count; ++k) {
    if (data + colon < end_of(fields.numbered[k])) {
      found = fields.numbered[k];
      break;
    }
  }
  if (found.data == nullptr) {
    const std::size_t start = previous_bit(fields.delimiter_bits, colon) + 1;
    const std::size_t end = next_bit(fields.delimiter_bits, fields.words, colon);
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

void field_colons_to_spaces(TextSpan text) {
  for (std::size_t at = 0; at < text.size; at += piece) {
    char* const p = text.data + at;
    const chunks::ChunkMarks places = chunks::first_places(std::min(piece, text.size - at));
    chunks::store_chunk(p, chunks::replace_at(chunks::load_chunk(p), places, ':', ' '));
  }
}

TextSpan second_word_of(TextSpan text) {
  if (text.size >= word_bits) {
    return second_word_one_by_one(text);
  }
  // The separators of the text as bits, the words as the runs of the
  // other bits; the second run is the word.
  const std::uint64_t inside = (std::uint64_t{1} << text.size) - 1;
  std::uint64_t separators = 0;
  for (std::size_t at = 0; at < text.size; at += piece) {
    // A blank, or tab, line feed, vertical tab, form feed and carriage
    // return, which are 9 to 13.
    const chunks::ByteChunk bytes = chunks::load_chunk(text.data + at);
    const chunks::ChunkMarks marks =
        chunks::equal_to(bytes, ' ') | chunks::between(bytes, '\t', '\r');
    separators |= std::uint64_t{chunks::marked_places(marks)} << at;
  }
  separators &= inside;
  const std::uint64_t word_bytes = ~separators & inside;
  const auto from = [](unsigned k) { return ~std::uint64_t{0} << k; };
  if (word_bytes == 0) {
    return {};
  }
  const std::uint64_t after_first = separators & from(platform::lowest_set_bit(word_bytes));
  if (after_first == 0) {
    return {};
  }
  const std::uint64_t second = word_bytes & from(platform::lowest_set_bit(after_first));
  if (second == 0) {
    return {};
  }
  const unsigned start = platform::lowest_set_bit(second);
  const std::uint64_t after_second = separators & from(start);
  const std::size_t end = after_second == 0 ? text.size : platform::lowest_set_bit(after_second);
  return {text.data + start, end - start};
}
