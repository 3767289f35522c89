#include "trace/mirror_row.h"

#include <algorithm>

#include "trace/packed_row.h"

namespace pixtrace {

namespace {

uint64_t ReversedBits(uint64_t word) {
  word = ((word >> 1) & 0x5555555555555555ULL) | ((word & 0x5555555555555555ULL) << 1);
  word = ((word >> 2) & 0x3333333333333333ULL) | ((word & 0x3333333333333333ULL) << 2);
  word = ((word >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((word & 0x0F0F0F0F0F0F0F0FULL) << 4);
  word = ((word >> 8) & 0x00FF00FF00FF00FFULL) | ((word & 0x00FF00FF00FF00FFULL) << 8);
  word = ((word >> 16) & 0x0000FFFF0000FFFFULL) | ((word & 0x0000FFFF0000FFFFULL) << 16);
  return (word >> 32) | (word << 32);
}

}  // namespace

void MirrorRow(std::span<uint64_t> row, int32_t width) {
  const std::size_t words = WordsForColumns(width);
  if (words == 0 || row.size() < words) return;
  // Reversing the words and their bits mirrors all words * 64 columns; the
  // picture's columns then start `pad` bits up and move down to 0.
  std::reverse(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(words));
  for (std::size_t w = 0; w < words; ++w) row[w] = ReversedBits(row[w]);
  const int pad = static_cast<int>(words * 64 - static_cast<std::size_t>(width));
  if (pad == 0) return;
  for (std::size_t w = 0; w < words; ++w) {
    const uint64_t next = w + 1 < words ? row[w + 1] : 0;
    row[w] = (row[w] >> pad) | (next << (64 - pad));
  }
}

}  // namespace pixtrace
