// The chunk operations against their byte-by-byte meaning, for both
// implementations (the SSE2 one where this build has it): every byte value
// in every place of a chunk, beside the bytes most likely to disturb it
// through a carry or a borrow in the 64-bit words, and random chunks.
#include "platform/byte_chunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

// Each implementation's operations under the same names.
struct PortableChunks {
  static constexpr const char* name = "portable";
  using Chunk = platform::portable_chunks::ByteChunk;
  using Marks = platform::portable_chunks::ChunkMarks;
  static Chunk load(const char* p) { return platform::portable_chunks::load_chunk(p); }
  static Marks equal_to(Chunk c, unsigned char b) {
    return platform::portable_chunks::equal_to(c, b);
  }
  static Marks at_most(Chunk c, unsigned char b) {
    return platform::portable_chunks::at_most(c, b);
  }
  static Marks between(Chunk c, unsigned char low, unsigned char high) {
    return platform::portable_chunks::between(c, low, high);
  }
  static Chunk with_bits(Chunk c, unsigned char b) {
    return platform::portable_chunks::with_bits(c, b);
  }
  static std::uint32_t places(Marks m) { return platform::portable_chunks::marked_places(m); }
};

#if defined(__SSE2__) && !defined(NODEMILL_PORTABLE_CHUNKS)
struct Sse2Chunks {
  static constexpr const char* name = "sse2";
  using Chunk = platform::sse2_chunks::ByteChunk;
  using Marks = platform::sse2_chunks::ChunkMarks;
  static Chunk load(const char* p) { return platform::sse2_chunks::load_chunk(p); }
  static Marks equal_to(Chunk c, unsigned char b) { return platform::sse2_chunks::equal_to(c, b); }
  static Marks at_most(Chunk c, unsigned char b) { return platform::sse2_chunks::at_most(c, b); }
  static Marks between(Chunk c, unsigned char low, unsigned char high) {
    return platform::sse2_chunks::between(c, low, high);
  }
  static Chunk with_bits(Chunk c, unsigned char b) {
    return platform::sse2_chunks::with_bits(c, b);
  }
  static std::uint32_t places(Marks m) { return platform::sse2_chunks::marked_places(m); }
};
#endif

using Bytes = std::vector<unsigned char>;

// The bits of the places whose byte passes `test`.
template <typename Test>
std::uint32_t expected_places(const Bytes& bytes, Test test) {
  std::uint32_t places = 0;
  for (std::size_t k = 0; k < platform::chunk_size; ++k) {
    if (test(bytes[k])) {
      places |= 1U << k;
    }
  }
  return places;
}

// Every operation on one chunk against its meaning. Returns a text naming
// the first operation that differs, or nothing.
template <typename Ops>
std::string first_difference(const Bytes& bytes) {
  const typename Ops::Chunk chunk = Ops::load(reinterpret_cast<const char*>(bytes.data()));
  for (const int b : std::initializer_list<int>{0x00, 0x0A, 0x0D, 0x1A, ',', ';', '%', 'i', 'I',
                                                0x7F, 0x80, 0xC9, 0xFF}) {
    const auto value = static_cast<unsigned char>(b);
    if (Ops::places(Ops::equal_to(chunk, value)) !=
        expected_places(bytes, [value](unsigned char c) { return c == value; })) {
      return "equal_to " + std::to_string(b);
    }
    if (Ops::places(Ops::equal_to(Ops::with_bits(chunk, 0x20), value)) !=
        expected_places(bytes, [value](unsigned char c) { return (c | 0x20) == value; })) {
      return "with_bits 0x20, equal_to " + std::to_string(b);
    }
  }
  for (const int limit : {0x00, 0x01, 0x0A, 0x1A, 0x40, 0x7F}) {
    const auto value = static_cast<unsigned char>(limit);
    if (Ops::places(Ops::at_most(chunk, value)) !=
        expected_places(bytes, [value](unsigned char c) { return c <= value; })) {
      return "at_most " + std::to_string(limit);
    }
  }
  const int ranges[][2] = {{'a', 'z'}, {1, 0x7F}, {'0', '9'}, {0x20, 0x20}, {1, 1}};
  for (const auto& range : ranges) {
    const auto low = static_cast<unsigned char>(range[0]);
    const auto high = static_cast<unsigned char>(range[1]);
    if (Ops::places(Ops::between(chunk, low, high)) !=
        expected_places(bytes, [low, high](unsigned char c) { return c >= low && c <= high; })) {
      return "between " + std::to_string(range[0]) + " " + std::to_string(range[1]);
    }
  }
  const std::uint32_t commas = expected_places(bytes, [](unsigned char c) { return c == ','; });
  const std::uint32_t lows = expected_places(bytes, [](unsigned char c) { return c <= 0x1A; });
  if (Ops::places(Ops::equal_to(chunk, ',') | Ops::at_most(chunk, 0x1A)) != (commas | lows) ||
      Ops::places(Ops::equal_to(chunk, ',') & Ops::at_most(chunk, 0x1A)) != (commas & lows)) {
    return "| or &";
  }
  return "";
}

template <typename Ops>
void check_every_byte_in_every_place() {
  std::mt19937 random(5);
  for (int value = 0; value < 256; ++value) {
    for (std::size_t k = 0; k < platform::chunk_size; ++k) {
      for (const int fill : {0x00, 0xFF, 0x80, 0x7F, 0x01, 0x1A, 0x60, 0x7B, 0x2C, -1}) {
        Bytes bytes(platform::chunk_size);
        for (unsigned char& byte : bytes) {
          byte = static_cast<unsigned char>(fill < 0 ? random() : static_cast<unsigned>(fill));
        }
        bytes[k] = static_cast<unsigned char>(value);
        ASSERT_EQ(first_difference<Ops>(bytes), "")
            << Ops::name << ": byte " << value << " at place " << k << " among " << fill;
      }
    }
  }
}

template <typename Ops>
void check_random_chunks() {
  std::mt19937 random(17);
  // Mostly the bytes the searches look for and their neighbours.
  const std::string alphabet = std::string("\n\r\x1a,;%iIaAzZ`{\x7f\x80\xff 0", 19) + '\0';
  for (int round = 0; round < 20000; ++round) {
    Bytes bytes(platform::chunk_size);
    for (unsigned char& byte : bytes) {
      const char pick = alphabet[random() % alphabet.size()];
      byte = random() % 2 == 0 ? static_cast<unsigned char>(random())
                               : static_cast<unsigned char>(pick);
    }
    ASSERT_EQ(first_difference<Ops>(bytes), "") << Ops::name << " round " << round;
  }
}

TEST(ByteChunks, PortableOperationsMeanWhatTheySay) {
  check_every_byte_in_every_place<PortableChunks>();
  check_random_chunks<PortableChunks>();
}

#if defined(__SSE2__) && !defined(NODEMILL_PORTABLE_CHUNKS)
TEST(ByteChunks, Sse2OperationsMeanWhatTheySay) {
  check_every_byte_in_every_place<Sse2Chunks>();
  check_random_chunks<Sse2Chunks>();
}
#endif

TEST(ByteChunks, FirstPlaceIsTheLowestSetBit) {
  for (unsigned k = 0; k < 32; ++k) {
    EXPECT_EQ(platform::first_place(1U << k), k);
    EXPECT_EQ(platform::first_place(~0U << k), k);
  }
}

}  // namespace
