// Bytes held in memory as a file read in blocks (a ByteSource of
// nodelist/nodediff.h), whose reading can fail from a given byte on, and a
// sink that collects what it is handed and can refuse from a given size
// on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

struct StringSource {
  std::string_view bytes;
  // The most bytes each read delivers, in turn and then over again; none:
  // as many as asked for.
  std::vector<std::size_t> block_sizes;
  // Reading the byte at this place, or any after it, or the end after
  // them, fails.
  std::size_t fail_at = std::string_view::npos;
  std::size_t position = 0;
  std::size_t reads = 0;

  explicit StringSource(std::string_view all, std::vector<std::size_t> sizes = {},
                        std::size_t failing_from = std::string_view::npos)
      : bytes(all), block_sizes(std::move(sizes)), fail_at(failing_from) {}

  std::ptrdiff_t operator()(char* to, std::size_t room) {
    if (position >= fail_at) {
      return -1;
    }
    std::size_t n = std::min(room, bytes.size() - position);
    if (!block_sizes.empty()) {
      n = std::min(n, std::max<std::size_t>(1, block_sizes[reads % block_sizes.size()]));
    }
    if (fail_at != std::string_view::npos) {
      n = std::min(n, fail_at - position);
    }
    ++reads;
    std::copy_n(bytes.data() + position, n, to);
    position += n;
    return static_cast<std::ptrdiff_t>(n);
  }
};

struct StringSink {
  std::string bytes;
  std::size_t handed = 0;  // calls
  // A call that would make the bytes longer than this is refused.
  std::size_t refuse_beyond = std::string::npos;

  bool operator()(std::string_view more) {
    ++handed;
    if (refuse_beyond != std::string::npos && bytes.size() + more.size() > refuse_beyond) {
      return false;
    }
    bytes.append(more);
    return true;
  }
};

}  // namespace test_support
