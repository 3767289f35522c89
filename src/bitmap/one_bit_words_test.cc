#include "bitmap/one_bit_words.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace pixtrace {
namespace {

// Slot 0 of a byte, its high bit, is the byte's first column.
TEST(OneBitWords, TheHighBitOfEachByteIsItsFirstColumn) {
  for (const WordsRoad road : WordsRoads()) {
    SCOPED_TRACE(static_cast<int>(road));
    for (int k = 0; k < 8; ++k) {
      std::vector<unsigned char> bytes(32, 0);
      bytes[static_cast<std::size_t>(8 + k)] = 0x80;
      bytes[static_cast<std::size_t>(24 + k)] = 0x01;
      std::vector<uint64_t> words(4, 7);
      OneBitWords(bytes.data(), 4, 0, words.data(), road);
      EXPECT_EQ(words,
                (std::vector<uint64_t>{0, uint64_t{1} << (8 * k), 0, uint64_t{1} << (8 * k + 7)}));
      OneBitWords(bytes.data(), 4, ~uint64_t{0}, words.data(), road);
      EXPECT_EQ(words[1], ~(uint64_t{1} << (8 * k)));
    }
  }
}

// Every road gives the plain road's words, for every byte value, any count
// of words (the vector roads' tails among them) and unaligned bytes, and
// writes no word beyond them.
TEST(OneBitWords, EveryRoadGivesThePlainWords) {
  std::mt19937 random(26);
  std::vector<unsigned char> bytes(8 * 80 + 1);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<unsigned char>(i < 256 ? i : random());
  for (const WordsRoad road : WordsRoads()) {
    for (std::size_t count = 0; count <= 80; ++count) {
      for (const std::size_t from : {std::size_t{0}, std::size_t{1}}) {
        for (const uint64_t flip : {uint64_t{0}, ~uint64_t{0}}) {
          std::vector<uint64_t> plain(count + 1, 5), other(count + 1, 5);
          OneBitWords(bytes.data() + from, count, flip, plain.data(), WordsRoad::plain);
          OneBitWords(bytes.data() + from, count, flip, other.data(), road);
          EXPECT_EQ(other, plain) << static_cast<int>(road) << ", " << count << " words from "
                                  << from;
        }
      }
    }
  }
}

}  // namespace
}  // namespace pixtrace
