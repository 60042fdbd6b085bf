#include "nodelist/scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "nodelist/flag_matcher.h"
#include "platform/byte_chunks.h"
#include "text/messages.h"
#include "text/primitives.h"

namespace {

namespace chunks = platform::chunks;

// A comma and a line feed separate the fields that make an address; the
// line feed never becomes part of one.
bool is_address_delimiter(char c) {
  return c == ',' || c == '\n';
}

// Does the lowercase `word` occur in `text` read as lowercase?
bool occurs_lowercased(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) {
    return false;
  }
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t j = 0;
    while (j < word.size() && lower_ascii(text[i + j]) == word[j]) {
      ++j;
    }
    if (j == word.size()) {
      return true;
    }
  }
  return false;
}

bool is_letter(char c) {
  return static_cast<unsigned char>((static_cast<unsigned char>(c) | 0x20) - 'a') < 26;
}

// The field that begins at `from` or after it, as a split at commas and
// line feeds gives it: leading delimiters are skipped, and it ends at the
// next delimiter. Empty at the end of the line when there is none.
std::string_view field_from(std::string_view line, std::size_t from) {
  std::size_t start = from;
  while (start < line.size() && is_address_delimiter(line[start])) {
    ++start;
  }
  std::size_t end = start;
  while (end < line.size() && !is_address_delimiter(line[end])) {
    ++end;
  }
  return std::string_view(line.data() + start, end - start);
}

struct FirstField {
  std::string_view text;
  bool has_letter = false;
};

// The first field of `line`, as field_from gives it, and whether it holds
// a letter. Where the line's first chunk of bytes holds the whole field, as
// nearly every line's does, the chunk's marks of delimiters and letters
// tell both at once, without a loop over bytes of unknown number.
FirstField first_field(std::string_view line) {
  if (line.size() >= platform::chunk_size) {
    const chunks::ByteChunk bytes = chunks::load_chunk(line.data());
    const std::uint32_t delimiters =
        chunks::marked_places(chunks::equal_to(bytes, ',') | chunks::equal_to(bytes, '\n'));
    const std::uint32_t in_fields = ~delimiters & 0xFFFF;
    if (in_fields != 0) {
      const unsigned start = platform::lowest_set_bit(in_fields);
      // The delimiters before the field are all below `start`.
      const std::uint32_t after = delimiters >> start;
      if (after != 0) {
        const unsigned end = start + platform::lowest_set_bit(after);
        const std::uint32_t field_places = ((1U << end) - 1) & ~((1U << start) - 1);
        const std::uint32_t letters =
            chunks::marked_places(chunks::between(chunks::with_bits(bytes, 0x20), 'a', 'z'));
        return {line.substr(start, end - start), (letters & field_places) != 0};
      }
    }
  }
  const std::string_view text = field_from(line, 0);
  return {text, std::any_of(text.begin(), text.end(), is_letter)};
}

// Writes `part` into the address text from its place `from` on, where it
// then ends.
void put_part(NodeAddress& address, std::size_t from, std::string_view part) {
  if (address.text.size() < from + part.size()) {
    address.text.resize(from + part.size());
  }
  if (!part.empty()) {
    std::memcpy(address.text.data() + from, part.data(), part.size());
  }
  address.size = from + part.size();
}

// A Zone line, and the default zone: the zone and the net become `number`,
// the node "0".
void set_zone(NodeAddress& address, std::string_view number) {
  put_part(address, 0, number);
  put_part(address, address.size, ":");
  address.net_start = address.size;
  put_part(address, address.size, number);
  put_part(address, address.size, "/");
  address.node_start = address.size;
  put_part(address, address.size, "0");
}

// A Region or Host line: the net becomes `number`, the node "0".
void set_net(NodeAddress& address, std::string_view number) {
  put_part(address, address.net_start, number);
  put_part(address, address.size, "/");
  address.node_start = address.size;
  put_part(address, address.size, "0");
}

void set_node(NodeAddress& address, std::string_view number) {
  put_part(address, address.node_start, number);
}

}  // namespace

void track_address(std::string_view line, NodeAddress& address) {
  // Only the first two fields matter, as a split at commas and line feeds
  // gives them. They are found in the line itself, without splitting a copy
  // of all of it. A line without a field leaves the address as it was.
  const FirstField first = first_field(line);
  const std::string_view keyword = first.text;
  if (keyword.empty()) {
    return;
  }
  // Every keyword is made of letters: a first field without a letter, such
  // as an ordinary line's node number, names none of them.
  if (!first.has_letter) {
    set_node(address, keyword);
    return;
  }
  // The second field, the number, is looked for only by the keywords that
  // take it; a keyword line without one leaves the address as it was.
  const std::size_t after_keyword =
      static_cast<std::size_t>(keyword.data() - line.data()) + keyword.size();
  const std::string_view number = field_from(line, after_keyword);
  // The keyword is tested as lowercase without lowercasing a copy of it;
  // a node number taken from it is stored lowercased.
  const auto names = [keyword](std::string_view word) { return occurs_lowercased(keyword, word); };
  if (names("zone")) {
    if (!number.empty()) {
      set_zone(address, number);
    }
  } else if (names("region") || names("host")) {
    if (!number.empty()) {
      set_net(address, number);
    }
  } else if (names("hub") || names("pvt")) {
    if (!number.empty()) {
      set_node(address, number);
    }
  } else if (names("down") || names("hold")) {
    set_node(address, unreachable_node);
  } else {
    set_node(address, keyword);
    lower_in_place(address.text.data() + address.node_start, address.text.data() + address.size);
  }
}

bool scan_lines(TextReader& reader, const std::string& default_zone, const FlagList& flags,
                const EntrySink& sink, ScanCounts& counts) {
  if (sink.opened) {
    sink.opened();
  }
  NodeAddress address;
  if (!default_zone.empty()) {
    set_zone(address, default_zone);
  }
  const FlagMatcher matcher = make_flag_matcher(flags);
  std::string_view line;
  std::string line_storage;
  while (read_text_line(reader, line, line_storage)) {
    const LineKind kind = classify_line(matcher, line);
    if (kind == LineKind::comment) {
      continue;
    }
    track_address(line, address);
    if (kind == LineKind::flagged) {
      sink.keep(FlaggedEntry{address_text(address), line});
      ++counts.flagged_entries;
    }
    ++counts.total_entries;
  }
  return !ended_in_read_error(reader);
}

ScanResult scan_nodelist(const std::string& path, const std::string& default_zone,
                         const FlagList& flags, const EntrySink& sink, ScanCounts& counts,
                         const Console& console) {
  console.out(message::scanning_nodelist(path));
  TextReader reader;
  if (!open_text_file(path, reader)) {
    console.err(message::cannot_be_opened(path));
    return ScanResult::cannot_open;
  }
  const bool complete = scan_lines(reader, default_zone, flags, sink, counts);
  close_text_file(reader);
  if (!complete) {
    console.err(message::nodelist_read_error);
    return ScanResult::read_error;
  }
  return ScanResult::complete;
}
