// Fuzz target: the output file's joined append, which copies a line's
// parts straight into the piece being gathered, against the plain way,
// each part appended on its own. The input gives the lines: for each, the
// number of its parts (1 to 4) and each part's size (most bytes a short
// part, the highest ones a part of up to almost two pieces), the parts filled
// with bytes that tell their place. Both ways must hold the same bytes and
// hand the same writes to the file system after every line, no write may
// exceed a piece, and the committed file is the parts run together.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "output/output_file.h"
#include "tests/support/captured_lines.h"

namespace {

// Enough for several pieces, little enough for fast runs.
constexpr std::size_t most_bytes = 3 * output_piece_size;

std::size_t part_size(std::uint8_t code) {
  return code < 248 ? code : (std::size_t{code} - 247) * (output_piece_size / 5 + 7);
}

// Bytes that tell their place: byte i of the file is 'a' + i % 23.
const std::string& place_pattern() {
  static const std::string pattern = [] {
    std::string bytes(most_bytes + 2 * output_piece_size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<char>('a' + i % 23);
    }
    return bytes;
  }();
  return pattern;
}

bool append_joined(OutputFile& file, const std::vector<std::string>& parts) {
  switch (parts.size()) {
    case 1:
      return append_joined_to_output_file(file, parts[0]);
    case 2:
      return append_joined_to_output_file(file, parts[0], parts[1]);
    case 3:
      return append_joined_to_output_file(file, parts[0], parts[1], parts[2]);
    default:
      return append_joined_to_output_file(file, parts[0], parts[1], parts[2], parts[3]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test_support::MemoryFiles joined_memory;
  test_support::MemoryFiles plain_memory;
  const platform::FileSystem joined_files = joined_memory.operations();
  const platform::FileSystem plain_files = plain_memory.operations();
  OutputFile joined;
  OutputFile plain;
  fuzz::check(begin_output_file(joined, joined_files, "joined"), "the joined file begins");
  fuzz::check(begin_output_file(plain, plain_files, "plain"), "the plain file begins");
  std::string text;
  std::size_t at = 0;
  while (at < size && text.size() < most_bytes) {
    const std::size_t count = 1 + data[at++] % 4;
    std::vector<std::string> parts;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t bytes = at < size ? part_size(data[at++]) : 0;
      std::string part = place_pattern().substr(text.size() % 23, bytes);
      text += part;
      parts.push_back(std::move(part));
    }
    fuzz::check(append_joined(joined, parts), "a joined append succeeds");
    for (const std::string& part : parts) {
      fuzz::check(append_to_output_file(plain, part), "a plain append succeeds");
    }
    fuzz::check(joined.used == plain.used, "both hold the same number of bytes");
    fuzz::check(joined.used < output_piece_size, "less than a piece is held");
    fuzz::check(joined_memory.write_sizes.size() == plain_memory.write_sizes.size() &&
                    joined_memory.written[0].size() == plain_memory.written[0].size(),
                "the same writes");
    fuzz::check(std::string_view(joined.piece.data(), joined.used) ==
                    std::string_view(plain.piece.data(), plain.used),
                "the same bytes held");
  }
  fuzz::check(commit_output_file(joined) && commit_output_file(plain), "both commit");
  fuzz::check(joined_memory.in_place["joined"] == text, "the joined file holds the parts");
  fuzz::check(plain_memory.in_place["plain"] == text, "the plain file holds the parts");
  fuzz::check(joined_memory.write_sizes == plain_memory.write_sizes, "writes of the same sizes");
  for (const std::size_t bytes : joined_memory.write_sizes) {
    fuzz::check(bytes <= output_piece_size, "no write exceeds a piece");
  }
  return 0;
}
