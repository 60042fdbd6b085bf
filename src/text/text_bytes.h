// The bytes that shape a text file of the network: a line ends in a line
// feed, as a rule after a carriage return, and the text ends at the first
// 0x1A (the old end-of-file mark), whatever follows it.
#pragma once

#include <cstddef>
#include <cstring>

namespace text_bytes {

constexpr char line_feed = '\n';
constexpr char carriage_return = '\r';
constexpr char eof_marker = 0x1A;

// How many of the `size` bytes from `p` on belong to the text: those
// before the first 0x1A, or all of them.
inline std::size_t text_length(const char* p, std::size_t size) {
  const void* marker = std::memchr(p, eof_marker, size);
  return marker != nullptr ? static_cast<std::size_t>(static_cast<const char*>(marker) - p) : size;
}

}  // namespace text_bytes
