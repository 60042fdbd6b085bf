#include "text/primitives.h"

#include <algorithm>
#include <array>

#include "platform/byte_blocks.h"

// The texts searched are short fields and lines, for which a direct
// comparison beats the general search.
bool contains(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) {
    return false;
  }
  if (needle.empty()) {
    return true;
  }
  const std::size_t last = text.size() - needle.size();
  for (std::size_t i = 0; i <= last; ++i) {
    std::size_t j = 0;
    while (j < needle.size() && text[i + j] == needle[j]) {
      ++j;
    }
    if (j == needle.size()) {
      return true;
    }
  }
  return false;
}

TextSpan span_of(std::string& text) {
  return {text.data(), text.size()};
}

bool is_skipped_line(std::string_view text) {
  // Two single-byte searches run far faster than one search for either byte.
  return text.find(';') != std::string_view::npos || text.find('%') != std::string_view::npos;
}

void lower_in_place(char* from, char* to) {
  using platform::block_size;
  const std::size_t n = static_cast<std::size_t>(to - from);
  if (n < block_size) {
    for (char* p = from; p < to; ++p) {
      *p = lower_ascii(*p);
    }
    return;
  }
  // Eight bytes at a time; the last block overlaps the one before it, as
  // lowercasing twice changes nothing.
  for (std::size_t i = 0;; i += block_size) {
    i = std::min(i, n - block_size);
    platform::store_low_first(from + i, platform::lower_block(platform::load_low_first(from + i)));
    if (i == n - block_size) {
      return;
    }
  }
}

bool lower_contains(TextSpan text, std::string_view needle) {
  lower_in_place(text.data, text.data + text.size);
  return contains(text.view(), needle);
}

bool lower_contains(std::string& text, std::string_view needle) {
  return lower_contains(span_of(text), needle);
}

namespace {

// Up to this many delimiters are looked for eight bytes at a time.
constexpr std::size_t few_delimiters = 4;

// The split state carried from byte to byte: inside a field or not, and
// where the current field began.
struct SplitState {
  bool in_field = false;
  std::size_t start = 0;
};

void end_field(char* data, std::size_t at, SplitState& state, std::vector<TextSpan>& fields) {
  fields.push_back({data + state.start, at - state.start});
  data[at] = '\0';
  state.in_field = false;
}

}  // namespace

void split_fields(std::string& text, std::string_view delimiters, std::vector<TextSpan>& fields,
                  std::size_t most) {
  fields.clear();
  if (most == 0) {
    return;
  }
  char* const data = text.data();
  const std::size_t n = text.size();
  SplitState state;
  std::size_t i = 0;
  // Each returns false once the last field wanted is made.
  const auto step = [data, &state, &fields, most](std::size_t at, bool is_delimiter) {
    if (!is_delimiter && !state.in_field) {
      state = {true, at};
    } else if (is_delimiter && state.in_field) {
      end_field(data, at, state, fields);
      return fields.size() < most;
    }
    return true;
  };
  if (delimiters.size() > few_delimiters) {
    // One look-up per byte.
    std::array<bool, 256> delimiter_table{};
    for (const char d : delimiters) {
      delimiter_table[static_cast<unsigned char>(d)] = true;
    }
    for (; i < n; ++i) {
      if (!step(i, delimiter_table[static_cast<unsigned char>(data[i])])) {
        return;
      }
    }
  } else {
    // Eight bytes at a time: the delimiter bytes of a block are marked at
    // once, and only the places where a field starts or ends are visited,
    // in order. The last few bytes are compared one by one.
    using platform::block_size;
    using platform::ByteBlock;
    for (; i + block_size <= n; i += block_size) {
      const ByteBlock block = platform::load_low_first(data + i);
      ByteBlock delimiter = 0;
      for (const char d : delimiters) {
        delimiter |= platform::equal_marks(block, static_cast<unsigned char>(d));
      }
      const ByteBlock in_field = ~delimiter & platform::every_byte(0x80);
      // For each byte, whether the byte before it is a delimiter (or no
      // field is open before the first byte of the block).
      const ByteBlock after_delimiter = (delimiter << 8) | (state.in_field ? 0 : 0x80);
      // Starts and ends of fields take turns, so the state tells which
      // the next one is.
      std::uint32_t events =
          platform::gathered_marks((in_field & after_delimiter) | (delimiter & ~after_delimiter));
      for (; events != 0; events &= events - 1) {
        const std::size_t at = i + platform::lowest_set_bit(events);
        if (state.in_field) {
          end_field(data, at, state, fields);
          if (fields.size() == most) {
            return;
          }
        } else {
          state = {true, at};
        }
      }
    }
    for (; i < n; ++i) {
      bool is_delimiter = false;
      for (const char d : delimiters) {
        is_delimiter = is_delimiter || data[i] == d;
      }
      if (!step(i, is_delimiter)) {
        return;
      }
    }
  }
  if (state.in_field) {
    fields.push_back({data + state.start, n - state.start});
  }
}

TextSpan field_at(const std::vector<TextSpan>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : TextSpan{};
}

int first_two_words(std::string_view text, std::string& first, std::string& second) {
  std::string* receivers[] = {&first, &second};
  int found = 0;
  std::size_t i = 0;
  while (found < 2) {
    while (i < text.size() && is_word_separator(text[i])) {
      ++i;
    }
    if (i == text.size()) {
      break;
    }
    const std::size_t start = i;
    while (i < text.size() && !is_word_separator(text[i])) {
      ++i;
    }
    receivers[found++]->assign(text.substr(start, i - start));
  }
  return found;
}

std::string second_word(std::string_view text) {
  std::string first;
  std::string second;
  first_two_words(text, first, second);
  return second;
}

void colons_to_spaces(TextSpan text) {
  std::replace(text.data, text.data + text.size, ':', ' ');
}
