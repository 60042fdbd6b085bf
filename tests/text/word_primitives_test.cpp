// The eight-bytes-at-a-time helpers against their byte-by-byte meaning, for
// every byte value in every place of a word and next to every other kind of
// byte: a wrong carry or borrow between bytes shows up here and nowhere
// else as clearly.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "text/primitives.h"

namespace {

// The byte at place `k` (0 to 7) of a word loaded from memory.
unsigned char byte_at(Word word, int k) {
  char bytes[sizeof(Word)];
  std::memcpy(bytes, &word, sizeof word);
  return static_cast<unsigned char>(bytes[k]);
}

Word word_of(const unsigned char (&bytes)[8]) {
  return load_word(reinterpret_cast<const char*>(bytes));
}

// Words in which place `k` holds `value` and the other places hold the
// bytes most likely to disturb it: zero, 0xFF, 0x80, 0x7F, letters at the
// edges of A to Z, and random bytes.
std::vector<Word> words_around(unsigned char value, int k, std::mt19937& random) {
  std::vector<Word> words;
  for (const int fill : {0x00, 0xFF, 0x80, 0x7F, 0x40, 0x41, 0x5A, 0x5B, -1}) {
    unsigned char bytes[8];
    for (int j = 0; j < 8; ++j) {
      bytes[j] = static_cast<unsigned char>(fill < 0 ? random() : static_cast<unsigned>(fill));
    }
    bytes[k] = value;
    words.push_back(word_of(bytes));
  }
  return words;
}

TEST(WordPrimitives, EveryByteInEveryPlace) {
  std::mt19937 random(7);
  for (int value = 0; value < 256; ++value) {
    const auto b = static_cast<unsigned char>(value);
    for (int k = 0; k < 8; ++k) {
      for (const Word word : words_around(b, k, random)) {
        EXPECT_EQ(byte_at(lower_word(word), k),
                  static_cast<unsigned char>(lower_ascii(static_cast<char>(b))))
            << "byte " << value << " place " << k;
        EXPECT_EQ(byte_at(zero_bytes(word), k), b == 0 ? 0x80 : 0x00)
            << "byte " << value << " place " << k;
        EXPECT_EQ(byte_at(zero_bytes(word ^ every_byte(',')), k), b == ',' ? 0x80 : 0x00);
      }
    }
  }
}

TEST(WordPrimitives, ByteBelowALimit) {
  std::mt19937 random(11);
  for (const int limit_value : {1, 0x1B, 0x41, 0x80}) {
    const auto limit = static_cast<unsigned char>(limit_value);
    for (int round = 0; round < 2000; ++round) {
      unsigned char bytes[8];
      bool below = false;
      for (unsigned char& byte : bytes) {
        // Mostly bytes at or above the limit, so that words without a low
        // byte are tested as often as words with one.
        byte = static_cast<unsigned char>(random() % 8 == 0 ? random() : limit + random() % 30);
        below = below || byte < limit;
      }
      EXPECT_EQ(has_byte_below(word_of(bytes), limit), below) << "limit " << int{limit};
    }
  }
}

TEST(WordPrimitives, LowerInPlaceEveryLength) {
  std::mt19937 random(13);
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += static_cast<char>(random());
    }
    std::string expected = text;
    for (char& c : expected) {
      c = lower_ascii(c);
    }
    // Lowercased inside a longer text, whose bytes around it must stay.
    std::string around = "ABC" + text + "XYZ";
    lower_in_place(around.data() + 3, around.data() + 3 + length);
    EXPECT_EQ(around, "ABC" + expected + "XYZ") << "length " << length;
  }
}

}  // namespace
