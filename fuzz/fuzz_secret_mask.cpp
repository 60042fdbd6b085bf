// Fuzzes the masking of binkd configuration lines: the input is a binkd
// configuration, read in pieces as the listing reads it, and also taken
// whole as one line. Masking is stable (masking a masked line without
// quotes changes nothing), keeps the line feeds, and either leaves a line as it is or
// replaces exactly one stretch of it by the mask, in a line whose first
// word names a node, a default node, a proxy or a socks server. The whole
// listing, made by the program from a file with the input, keeps the line
// feed of every piece it shows.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "output/mailer_listing.h"
#include "output/secret_mask.h"
#include "text/primitives.h"

namespace {

std::string lowered_first_word(const std::string& line) {
  std::string first(field_from(line, 0, is_word_separator));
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

// The whole line as the listing shows it.
std::string mask_secrets(const std::string& line) {
  return shown_part(line, 0, line.size(), secret_ranges(line));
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

// The whole listing, as the program makes it, from a file that holds the
// input: it reads completely, and it keeps the line feed of every piece
// that it shows.
void check_listing(const std::string& input) {
  static std::string path;
  if (path.empty()) {
    char name[] = "/tmp/nodemill-fuzz-listing-XXXXXX";
    const int fd = mkstemp(name);
    fuzz::check(fd >= 0, "mkstemp");
    close(fd);
    path = name;
    std::atexit([] { std::remove(path.c_str()); });
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  fuzz::check(file != nullptr, "the listing's file can be written");
  std::fwrite(input.data(), 1, input.size(), file);
  std::fclose(file);

  Settings settings;
  settings.nodescan = "nodescan";
  settings.binkdconf = path;
  settings.work_binkdconf = 1;
  std::string out;
  const Console console{[&out](std::string_view text) { out.append(text); },
                        [](std::string_view) {}};
  fuzz::check(list_mailer_config(settings, ScanCounts{}, console), "the listing reads completely");

  std::size_t shown_feeds = 4;  // the report before the lines
  fuzz::Source source{input.data(), input.size()};
  TextReader reader = fuzz::reader_over(source);
  std::string piece;
  while (read_text_line(reader, piece)) {
    shown_feeds += !is_skipped_line(piece) && !piece.empty() && piece.back() == '\n' ? 1u : 0u;
  }
  close_text_file(reader);
  fuzz::check(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) == shown_feeds,
              "the listing keeps the line feed of every piece it shows");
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
  check_listing(input);
  return 0;
}
