// Fuzzes the masking of binkd configuration lines: the input is a binkd
// configuration, read in pieces as the listing reads it, and also taken
// whole as one text. The secrets found are in order, apart, not empty and
// without a line feed; the masked text is the text with each of them
// replaced by the mask and nothing else changed, however it is cut into
// parts; masking is stable (masking a masked text without quotes or
// backslashes changes nothing); and only a text that names a node, a
// default node, a proxy or a socks server has secrets. The reader tells
// where each character of a piece came from: the pieces' raw bytes are the
// input up to where the reading ended, and each character is the byte at
// its place. The whole listing, made by the program from a file with the
// input, keeps the line feed of every piece it shows.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "output/mailer_listing.h"
#include "output/secret_mask.h"
#include "text/primitives.h"

namespace {

// The text shown, as the listing shows a line whose bytes are as read.
std::string mask_secrets(const std::string& line) {
  return shown_part(line, 0, line.size(), secret_ranges(line));
}

// Does the text, without the quotes and backslashes binkd takes out of a
// word, name one of the keywords whose lines hold secrets?
bool names_a_keyword_with_secrets(const std::string& line) {
  std::string plain;
  for (char c : line) {
    if (c != '"' && c != '\\') {
      plain.push_back(c);
    }
  }
  std::string lowered = plain;
  lower_in_place(lowered.data(), lowered.data() + lowered.size());
  return contains(lowered, "node") || contains(lowered, "proxy") || contains(lowered, "socks");
}

// Is every line of the text (up to its line feed) at most binkd's part
// size, so that binkd takes it whole?
bool lines_taken_whole(const std::string& text) {
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t feed = std::min(text.find('\n', from), text.size());
    if (feed - from >= 1024) {
      return false;
    }
    from = feed + 1;
  }
  return true;
}

void check_masking(const std::string& line) {
  const std::vector<SecretRange> secrets = secret_ranges(line);
  std::string expected;
  std::size_t at = 0;
  for (const SecretRange& secret : secrets) {
    fuzz::check(secret.start >= at && secret.start < secret.end && secret.end <= line.size(),
                "the secrets are in order, apart and not empty", line);
    fuzz::check(line.find('\n', secret.start) >= secret.end, "no secret holds a line feed", line);
    expected.append(line, at, secret.start - at);
    expected += password_mask;
    at = secret.end;
  }
  expected.append(line, at, std::string::npos);
  const std::string masked = shown_part(line, 0, line.size(), secrets);
  fuzz::check(masked == expected, "each secret is replaced by the mask, nothing else changes",
              line);
  fuzz::check(secrets.empty() || names_a_keyword_with_secrets(line),
              "only node, defnode, proxy and socks lines have secrets", line);
  // Cut in two at a place taken from the text, the parts show the same.
  const std::size_t cut = line.empty() ? 0 : static_cast<unsigned char>(line[0]) % line.size();
  fuzz::check(
      shown_part(line, 0, cut, secrets) + shown_part(line, cut, line.size(), secrets) == masked,
      "the parts of a cut text show what the whole shows", line);
  // A mask that replaces part of a quoted stretch or a backslash's pair
  // changes the words of the masked text, and a longer line can cross
  // binkd's part size; else masking is stable.
  if (line.find_first_of("\"\\") == std::string::npos && lines_taken_whole(line) &&
      lines_taken_whole(masked)) {
    fuzz::check(mask_secrets(masked) == masked, "masking a masked line changes nothing", line);
  }
}

// The reader's account of where the characters of each piece came from.
void check_origins(const std::string& input) {
  fuzz::Source source{input.data(), input.size()};
  TextReader reader = fuzz::reader_over(source);
  fuzz::Source plain_source{input.data(), input.size()};
  TextReader plain_reader = fuzz::reader_over(plain_source);
  std::string piece;
  std::string plain_piece;
  PieceOrigin origin;
  std::string raw;
  while (read_text_line(reader, piece, origin)) {
    fuzz::check(read_text_line(plain_reader, plain_piece) && piece == plain_piece,
                "a piece read with its origin is the piece read without", input);
    fuzz::check(origin.places.size() == piece.size(), "each character has its place", input);
    for (std::size_t k = 0; k < piece.size(); ++k) {
      fuzz::check(origin.places[k] < origin.raw.size() &&
                      origin.raw[origin.places[k]] == piece[k] &&
                      (k == 0 || origin.places[k] > origin.places[k - 1]),
                  "each character is the byte at its place, in order", input);
    }
    raw += origin.raw;
  }
  fuzz::check(!read_text_line(plain_reader, plain_piece), "both readers end together", input);
  close_text_file(reader);
  close_text_file(plain_reader);
  // Reading ends at the end of the input, at an end-of-file mark that
  // begins a line, with the carriage return that may stand before it, or
  // at a carriage return that begins a line as the input's last byte (with
  // nothing after it to take its place, it reads as the end of the file).
  const std::string rest = input.substr(std::min(raw.size(), input.size()));
  fuzz::check(
      input.compare(0, raw.size(), raw) == 0 &&
          (rest.empty() || rest == "\r" || rest[0] == '\x1a' || rest.compare(0, 2, "\r\x1a") == 0),
      "the pieces' raw bytes are the input up to where the reading ended", input);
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
  check_origins(input);
  check_listing(input);
  return 0;
}
