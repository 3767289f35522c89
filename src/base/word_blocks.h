#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pixtrace {

// Rows of packed cells are mostly the middles of long runs (a logo's):
// their words are tested a block at a time, and a block with nothing to
// take is passed in one test.
constexpr std::size_t kWordBlock = 8;

// Two words at a time (a vector register's worth even without wider ones).
using WordPair = uint64_t __attribute__((vector_size(16)));

inline WordPair PairAt(const uint64_t* words) {
  WordPair pair;
  std::memcpy(&pair, words, sizeof pair);
  return pair;
}

// Whether the kWordBlock words from `words` are all `fill`.
inline bool BlockIsAll(const uint64_t* words, uint64_t fill) {
  const WordPair fills = {fill, fill};
  WordPair differ = {0, 0};
  for (std::size_t k = 0; k < kWordBlock; k += 2) differ |= PairAt(words + k) ^ fills;
  return (differ[0] | differ[1]) == 0;
}

// Whether the kWordBlock words from `row` are those from `before`.
inline bool BlockIsSame(const uint64_t* row, const uint64_t* before) {
  WordPair differ = {0, 0};
  for (std::size_t k = 0; k < kWordBlock; k += 2) differ |= PairAt(row + k) ^ PairAt(before + k);
  return (differ[0] | differ[1]) == 0;
}

}  // namespace pixtrace
