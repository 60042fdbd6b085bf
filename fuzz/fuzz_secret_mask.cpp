// Fuzzes the masking of binkd configuration lines: the input is a binkd
// configuration, read in pieces as the listing reads it, and also taken
// whole as one line. Masking is stable (masking a masked line without
// quotes changes nothing), keeps the line feeds, and either leaves a line as it is or
// replaces exactly one stretch of it by the mask, in a line whose first
// word names a node, a default node, a proxy or a socks server.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "output/secret_mask.h"
#include "text/primitives.h"

namespace {

std::string lowered_first_word(const std::string& line) {
  std::string first;
  std::string second;
  first_two_words(line, first, second);
  lower_contains(first, "");
  return first;
}

// Is `masked` the `line` with one stretch replaced by the mask?
bool one_stretch_masked(const std::string& line, const std::string& masked) {
  const std::string mask = password_mask;
  for (std::size_t at = masked.find(mask); at != std::string::npos;
       at = masked.find(mask, at + 1)) {
    const std::size_t after = masked.size() - at - mask.size();
    if (at + after <= line.size() && line.compare(0, at, masked, 0, at) == 0 &&
        line.compare(line.size() - after, after, masked, at + mask.size(), after) == 0) {
      return true;
    }
  }
  return false;
}

void check_masking(const std::string& line) {
  const std::string masked = mask_secrets(line);
  // A mask that replaces part of a quoted stretch can leave a quote open,
  // which changes the words of the masked line; without quotes masking is
  // stable.
  if (line.find('"') == std::string::npos) {
    fuzz::check(mask_secrets(masked) == masked, "masking a masked line changes nothing", line);
  }
  if (masked == line) {
    return;
  }
  const std::string keyword = lowered_first_word(line);
  fuzz::check(keyword == "node" || keyword == "defnode" || keyword == "proxy" || keyword == "socks",
              "only node, defnode, proxy and socks lines are masked", line);
  fuzz::check(one_stretch_masked(line, masked), "one stretch of the line is replaced by the mask",
              line);
  std::size_t feeds_before = 0;
  std::size_t feeds_after = 0;
  for (char c : line) {
    feeds_before += c == '\n' ? 1 : 0;
  }
  for (char c : masked) {
    feeds_after += c == '\n' ? 1 : 0;
  }
  fuzz::check(feeds_before == feeds_after, "masking keeps the line feeds", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::Source source{input.data(), input.size()};
  TextReader reader = fuzz::reader_over(source);
  std::string piece;
  while (read_text_line(reader, piece)) {
    fuzz::check(piece.size() <= max_line_piece, "a piece holds at most 254 characters");
    fuzz::check(piece.find('\n') == std::string::npos || piece.find('\n') == piece.size() - 1,
                "a piece's only line feed is its last byte");
    fuzz::check(!fuzz::has_byte(piece, '\x1a') && !fuzz::has_byte(piece, '\0'),
                "a piece holds no end-of-file mark and no NUL byte");
    if (!is_skipped_line(piece)) {
      check_masking(piece);
    }
  }
  close_text_file(reader);
  check_masking(input);
  return 0;
}
