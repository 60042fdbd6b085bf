// Fuzzes the nodelist's check value: the input is a nodelist, handed to
// the check in spans whose ends the input itself decides, as the reader
// hands it the blocks it reads. The outcome must be the literal
// reference's for the whole file, and the CRC of the sixteen-byte slices
// the bitwise CRC, continued across a cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "nodelist/nodelist_check.h"
#include "tests/support/plain_nodelist_check.h"

namespace {

// Span sizes from the input's own bytes, so that a found input always
// cuts the same way: mostly short spans, now and then empty or long ones.
struct SpanSizes {
  std::uint32_t state;
  std::size_t next() {
    state = state * 1103515245u + 12345u;
    const std::uint32_t r = state >> 16;
    return (r & 7) == 0 ? 0 : (r & 7) == 1 ? 200 + r % 3000 : 1 + r % 20;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::string text(file);

  const std::size_t cut = fuzz::failure_point(data, size);
  const std::uint16_t head = crc16_xmodem(0x1D0F, file.substr(0, cut));
  fuzz::check(
      crc16_xmodem(head, file.substr(cut)) == test_support::plain_crc16_xmodem(0x1D0F, file),
      "the sliced CRC is the bitwise one", text);

  std::uint32_t seed = static_cast<std::uint32_t>(size);
  for (std::size_t i = 0; i < size && i < 16; ++i) {
    seed = seed * 31 + data[i];
  }
  SpanSizes spans{seed};
  NodelistCheck check;
  for (std::size_t at = 0; at < size;) {
    const std::size_t n = std::min(spans.next(), size - at);
    check_nodelist_bytes(check, file.substr(at, n));
    at += n;
  }
  const NodelistCheckOutcome got = nodelist_check_outcome(check);
  const NodelistCheckOutcome want = test_support::plain_nodelist_check(file);
  fuzz::check(got.has_header == want.has_header, "a header where the reference finds one", text);
  fuzz::check(got.expected == want.expected, "the header's value", text);
  fuzz::check(got.computed == want.computed, "the body's value", text);
  return 0;
}
