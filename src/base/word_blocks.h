#pragma once

#include <cstddef>
#include <cstdint>

namespace pixtrace {

// Rows of packed cells are mostly the middles of long runs (a logo's):
// their words are tested a block at a time, and a block with nothing to
// take is passed in one test.
constexpr std::size_t kWordBlock = 8;

// Whether the kWordBlock words from `words` are all `fill`.
inline bool BlockIsAll(const uint64_t* words, uint64_t fill) {
  uint64_t differ = 0;
  for (std::size_t k = 0; k < kWordBlock; ++k) differ |= words[k] ^ fill;
  return differ == 0;
}

// Whether the kWordBlock words from `row` are those from `before`.
inline bool BlockIsSame(const uint64_t* row, const uint64_t* before) {
  uint64_t differ = 0;
  for (std::size_t k = 0; k < kWordBlock; ++k) differ |= row[k] ^ before[k];
  return differ == 0;
}

}  // namespace pixtrace
