// The chunk operations against their byte-by-byte meaning, for both
// implementations (the SSE2 one where this build has it): every byte value
// in every place of a chunk, beside the bytes most likely to disturb it
// through a carry or a borrow in the 64-bit words or a signed comparison,
// and random chunks. The changing operations must change only the places
// they are given and write back the 16 bytes alone.
#include "platform/byte_chunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "text/primitives.h"

namespace {

// An implementation's operations are found by argument-dependent lookup
// from its chunks and marks; the two that take neither come from here.
template <typename Chunk, typename Marks>
struct Implementation {
  const char* name;
  Chunk (*load_chunk)(const char*);
  Marks (*first_places)(std::size_t);
};

namespace portable = platform::portable_chunks;
const Implementation<portable::ByteChunk, portable::ChunkMarks> portable_chunks = {
    "portable", portable::load_chunk, portable::first_places};

#if defined(NODEMILL_SSE2_CHUNKS)
namespace sse2 = platform::sse2_chunks;
const Implementation<sse2::ByteChunk, sse2::ChunkMarks> sse2_chunks = {"sse2", sse2::load_chunk,
                                                                       sse2::first_places};
#endif

using Bytes = std::string;  // 16 bytes

// The bits of the places whose byte passes `test`.
template <typename Test>
std::uint32_t expected_places(const Bytes& bytes, Test test) {
  std::uint32_t places = 0;
  for (std::size_t k = 0; k < platform::chunk_size; ++k) {
    if (test(static_cast<unsigned char>(bytes[k]))) {
      places |= 1U << k;
    }
  }
  return places;
}

// The tests of one chunk against their meaning; a text naming the first
// that differs, or nothing.
template <typename Impl>
std::string first_test_difference(const Impl& impl, const Bytes& bytes) {
  const auto chunk = impl.load_chunk(bytes.data());
  for (const int b : std::initializer_list<int>{0x00, 0x0A, 0x0D, 0x1A, ' ', ',', ':', ';', '%',
                                                'i', 'I', 'A', 0x7F, 0x80, 0xC9, 0xFF}) {
    const auto value = static_cast<unsigned char>(b);
    if (marked_places(equal_to(chunk, value)) !=
        expected_places(bytes, [value](unsigned char c) { return c == value; })) {
      return "equal_to " + std::to_string(b);
    }
    if (marked_places(equal_to(with_bits(chunk, 0x20), value)) !=
        expected_places(bytes, [value](unsigned char c) { return (c | 0x20) == value; })) {
      return "with_bits 0x20, equal_to " + std::to_string(b);
    }
  }
  for (const int limit : {0x00, 0x01, 0x0A, 0x1A, 0x40, 0x7F}) {
    const auto value = static_cast<unsigned char>(limit);
    if (marked_places(at_most(chunk, value)) !=
        expected_places(bytes, [value](unsigned char c) { return c <= value; })) {
      return "at_most " + std::to_string(limit);
    }
  }
  const std::uint32_t commas = expected_places(bytes, [](unsigned char c) { return c == ','; });
  const std::uint32_t lows = expected_places(bytes, [](unsigned char c) { return c <= 0x1A; });
  if (marked_places(equal_to(chunk, ',') | at_most(chunk, 0x1A)) != (commas | lows) ||
      marked_places(equal_to(chunk, ',') & at_most(chunk, 0x1A)) != (commas & lows)) {
    return "| or &";
  }
  // The marks an entry's fields take: its delimiters.
  const std::uint32_t delimiters =
      expected_places(bytes, [](unsigned char c) { return c == ',' || c == ' ' || c == '\n'; });
  if (marked_places(equal_to(chunk, ',') | equal_to(chunk, ' ') | equal_to(chunk, '\n')) !=
      delimiters) {
    return "comma, blank or line feed";
  }
  return "";
}

// The changing operations on one chunk, for the first n places and for
// places marked by a test: only those places change, the 16 bytes are
// written back and the bytes after them are left alone. A text naming the
// first that differs, or nothing.
template <typename Impl>
std::string first_change_difference(const Impl& impl, const Bytes& bytes, const Bytes& selector) {
  const auto chunk = impl.load_chunk(bytes.data());
  const auto lowercase = [](char c) { return lower_ascii(c); };
  // Stores `changed` in front of a tail and compares it with `bytes`
  // changed by `meaning` in the places `in_place` names.
  const auto differs = [&bytes](auto changed, auto meaning, auto in_place) {
    std::string written = bytes + "TAIL";
    store_chunk(written.data(), changed);
    std::string expected = bytes + "TAIL";
    for (std::size_t k = 0; k < platform::chunk_size; ++k) {
      if (in_place(k)) {
        expected[k] = meaning(bytes[k]);
      }
    }
    return written != expected;
  };
  const auto unchanged = [](char c) { return c; };
  const auto all = [](std::size_t) { return true; };
  if (differs(chunk, unchanged, all)) {
    return "store_chunk";
  }
  for (std::size_t n = 0; n <= platform::chunk_size; ++n) {
    if (marked_places(impl.first_places(n)) != (1U << n) - 1) {
      return "first_places " + std::to_string(n);
    }
    const auto first_n = [n](std::size_t k) { return k < n; };
    if (differs(lowercase_at(chunk, impl.first_places(n)), lowercase, first_n)) {
      return "lowercase_at the first " + std::to_string(n);
    }
  }
  // Places marked by a test of another chunk: where `selector` holds 'x'.
  const auto marked = equal_to(impl.load_chunk(selector.data()), 'x');
  const auto selected = [&selector](std::size_t k) { return selector[k] == 'x'; };
  if (differs(lowercase_at(chunk, marked), lowercase, selected)) {
    return "lowercase_at marked places";
  }
  return "";
}

template <typename Impl>
std::string first_difference(const Impl& impl, const Bytes& bytes, const Bytes& selector) {
  const std::string tests = first_test_difference(impl, bytes);
  return tests.empty() ? first_change_difference(impl, bytes, selector) : tests;
}

Bytes random_selector(std::mt19937& random) {
  Bytes selector(platform::chunk_size, '.');
  for (char& c : selector) {
    c = random() % 2 == 0 ? 'x' : '.';
  }
  return selector;
}

template <typename Impl>
void check_every_byte_in_every_place(const Impl& impl) {
  std::mt19937 random(5);
  for (int value = 0; value < 256; ++value) {
    for (std::size_t k = 0; k < platform::chunk_size; ++k) {
      for (const int fill : {0x00, 0xFF, 0x80, 0x7F, 0x01, 0x08, 0x0E, 0x1A, 0x40, 0x41, 0x5A, 0x5B,
                             0x60, 0x7B, 0x2C, 0x3A, -1}) {
        Bytes bytes(platform::chunk_size, '\0');
        for (char& byte : bytes) {
          byte = static_cast<char>(fill < 0 ? random() : static_cast<unsigned>(fill));
        }
        bytes[k] = static_cast<char>(value);
        ASSERT_EQ(first_difference(impl, bytes, random_selector(random)), "")
            << impl.name << ": byte " << value << " at place " << k << " among " << fill;
      }
    }
  }
}

template <typename Impl>
void check_random_chunks(const Impl& impl) {
  std::mt19937 random(17);
  // Mostly the bytes the searches look for and their neighbours.
  const std::string alphabet = std::string("\n\r\x1a,;%iIaAzZ`{\x7f\x80\xff 0:\t\v@[", 24) + '\0';
  for (int round = 0; round < 20000; ++round) {
    Bytes bytes(platform::chunk_size, '\0');
    for (char& byte : bytes) {
      const char pick = alphabet[random() % alphabet.size()];
      byte = random() % 2 == 0 ? static_cast<char>(random()) : pick;
    }
    ASSERT_EQ(first_difference(impl, bytes, random_selector(random)), "")
        << impl.name << " round " << round;
  }
}

TEST(ByteChunks, PortableOperationsMeanWhatTheySay) {
  check_every_byte_in_every_place(portable_chunks);
  check_random_chunks(portable_chunks);
}

#if defined(NODEMILL_SSE2_CHUNKS)
TEST(ByteChunks, Sse2OperationsMeanWhatTheySay) {
  check_every_byte_in_every_place(sse2_chunks);
  check_random_chunks(sse2_chunks);
}
#endif

}  // namespace
