#include "output/entry_fields.h"

#include <cstdint>
#include <cstring>

#include "text/byte_blocks.h"

// Why this gives what a split of the whole entry gives.
//
// Only the numbered fields are split off; the rest are the runs of bytes
// other than the delimiters after field 5, as a split of the whole entry
// would make them. A field with a colon is therefore found by going from
// the colon to the nearest delimiter on either side: before it there is
// at least the delimiter that ended field 5, after it at least the end
// mark.
//
// Fields 3 onwards lie in one stretch of the text up to its end, apart
// only by delimiters, which lowercasing leaves as they are. So the walk
// lowercases that stretch in long pieces, up to the end of each field
// handed out: the fields before it and the field itself, not those after
// it, as when each field is lowercased in turn. Past field 5 this also
// lowercases the fields without a colon, which are never read.
//
// A caller that turns the colons of a field handed out into blanks adds
// delimiters only inside that field, which the walk has passed; such a
// field holds no colon any more, so a later walk passes it over, and the
// fields around it are still found between the same delimiters.

namespace {

// Line feeds after the entry: a block of eight bytes loaded anywhere in
// the entry lies within the text, and every field ends at the latest in
// the first of them.
constexpr std::string_view end_mark = "\n\n\n\n\n\n\n\n";

bool is_entry_delimiter(char c) {
  return c == ',' || c == ' ' || c == '\n';
}

// The eight bytes from `p` on as one block, the first byte lowest, whatever
// the machine's byte order (compilers make this one load where they can).
ByteBlock load_block_low_first(const char* p) {
  const auto byte = [p](int k) { return static_cast<ByteBlock>(static_cast<unsigned char>(p[k])); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24 | byte(4) << 32 | byte(5) << 40 |
         byte(6) << 48 | byte(7) << 56;
}

// The place (0 to 7) of the lowest byte with its high bit set in `marks`,
// which holds no other bits and is not 0.
std::size_t lowest_marked_byte(ByteBlock marks) {
  const ByteBlock lowest = marks & (~marks + 1);
  return static_cast<std::size_t>(((lowest >> 7) * 0x0102030405060708ULL) >> 56) - 1;
}

// The high bit of each delimiter byte of `block`. Blanks and line feeds
// are looked for only in a block that has a byte below '!' at all, which
// most blocks of an entry have not.
ByteBlock delimiter_marks(ByteBlock block) {
  ByteBlock marks = zero_bytes(block ^ every_byte(','));
  if (has_byte_below(block, '!')) {
    marks |= zero_bytes(block ^ every_byte(' ')) | zero_bytes(block ^ every_byte('\n'));
  }
  return marks;
}

// The first delimiter at or after `p`, which lies inside the entry or at
// its end.
char* next_delimiter(char* p) {
  for (;; p += sizeof(ByteBlock)) {
    const ByteBlock marks = delimiter_marks(load_block_low_first(p));
    if (marks != 0) {
      return p + lowest_marked_byte(marks);
    }
  }
}

// The field that holds the colon at `at`, which lies after the start of
// field 3: a numbered one, or else one after field 5.
TextSpan field_holding(const EntryFields& fields, char* at) {
  for (std::size_t k = 3; k < fields.numbered_count; ++k) {
    const TextSpan f = fields.numbered[k];
    if (at < f.data + f.size) {
      return f;
    }
  }
  char* start = at;
  while (!is_entry_delimiter(start[-1])) {
    --start;
  }
  return {start, static_cast<std::size_t>(next_delimiter(at) - start)};
}

// Lowercases the bytes from `from` up to `to`: a block at a time, the
// last block overlapping the one before it, as lowercasing twice changes
// nothing; four bytes twice when there are fewer than eight.
void lower_bytes(char* from, char* to) {
  const std::size_t n = static_cast<std::size_t>(to - from);
  const auto lower_block_at = [](char* p) {
    const ByteBlock block = lower_block(load_block(p));
    std::memcpy(p, &block, sizeof block);
  };
  const auto lower_four_at = [](char* p) {
    std::uint32_t four;
    std::memcpy(&four, p, sizeof four);
    four = static_cast<std::uint32_t>(lower_block(four));
    std::memcpy(p, &four, sizeof four);
  };
  if (n >= sizeof(ByteBlock)) {
    for (char* p = from; p + sizeof(ByteBlock) < to; p += sizeof(ByteBlock)) {
      lower_block_at(p);
    }
    lower_block_at(to - sizeof(ByteBlock));
  } else if (n >= 4) {
    lower_four_at(from);
    lower_four_at(to - 4);
  } else {
    for (char* p = from; p < to; ++p) {
      *p = lower_ascii(*p);
    }
  }
}

void lower_up_to(EntryFields& fields, char* to) {
  if (to > fields.lowered_to) {
    lower_bytes(fields.lowered_to, to);
    fields.lowered_to = to;
  }
}

// Splits off fields 0 to 5 of the entry of `size` bytes at `data`, eight
// bytes at a time: the delimiters of a block are marked at once and visited
// in order. A field is the bytes between two delimiters that are not next
// to each other (or the entry's start and the first delimiter).
std::size_t split_numbered(char* data, std::size_t size,
                           std::array<TextSpan, numbered_fields>& numbered) {
  std::size_t count = 0;
  char* start = data;
  for (std::size_t i = 0; i <= size; i += sizeof(ByteBlock)) {
    ByteBlock marks = delimiter_marks(load_block_low_first(data + i));
    while (marks != 0) {
      char* const delimiter = data + i + lowest_marked_byte(marks);
      if (delimiter > start) {
        numbered[count++] = {start, static_cast<std::size_t>(delimiter - start)};
        if (count == numbered_fields) {
          return count;
        }
      }
      start = delimiter + 1;
      marks &= marks - 1;
    }
  }
  return count;
}

}  // namespace

void take_entry(EntryFields& fields, std::string_view address, std::string_view line) {
  // The text only grows, so that it is filled without first being cleared.
  const std::size_t size = address.size() + 1 + line.size();
  if (fields.text.size() < size + end_mark.size()) {
    fields.text.resize(size + end_mark.size());
  }
  char* const data = fields.text.data();
  std::memcpy(data, address.data(), address.size());
  data[address.size()] = ' ';
  std::memcpy(data + address.size() + 1, line.data(), line.size());
  std::memcpy(data + size, end_mark.data(), end_mark.size());
  fields.size = size;
  fields.numbered_count = split_numbered(data, size, fields.numbered);
  fields.lowered_to = fields.numbered_count > 3 ? fields.numbered[3].data : nullptr;
}

void lower_field(TextSpan text) {
  lower_bytes(text.data, text.data + text.size);
}

std::string_view second_word_of(std::string_view text) {
  // Every separator is a byte up to the blank, which most bytes are not.
  const auto is_separator = [](char c) {
    return static_cast<unsigned char>(c) <= ' ' && is_word_separator(c);
  };
  std::size_t i = 0;
  for (int word = 0; word < 2; ++word) {
    while (i < text.size() && is_separator(text[i])) {
      ++i;
    }
    const std::size_t start = i;
    while (i < text.size() && !is_separator(text[i])) {
      ++i;
    }
    if (word == 1) {
      return text.substr(start, i - start);
    }
  }
  return {};
}

ColonWalk start_colon_walk(const EntryFields& fields) {
  return {fields.numbered_count > 3 ? fields.numbered[3].data : nullptr};
}

bool next_colon_field(EntryFields& fields, ColonWalk& walk, TextSpan& found) {
  if (walk.searched_to == nullptr) {
    return false;
  }
  char* const end = fields.text.data() + fields.size;
  char* const colon = static_cast<char*>(
      std::memchr(walk.searched_to, ':', static_cast<std::size_t>(end - walk.searched_to)));
  if (colon == nullptr) {
    const TextSpan last = fields.numbered[fields.numbered_count - 1];
    lower_up_to(fields, last.data + last.size);
    walk.searched_to = nullptr;
    return false;
  }
  found = field_holding(fields, colon);
  walk.searched_to = found.data + found.size;
  lower_up_to(fields, walk.searched_to);
  return true;
}
