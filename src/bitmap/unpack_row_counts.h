#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pixtrace {

constexpr float kCounterLimit = 16777216.0f;  // where a single-precision +1 stops

// Adds `ones` single-precision increments of 1 at once, with the same result
// as adding them one by one: the counters grow by 1 from 0, so they hold
// whole numbers; below 2^24 each step is exact, and from 2^24 on a step of 1
// rounds back to the same value. So the sum is exact while it stays at or
// below 2^24 and is 2^24 beyond it, however many steps are taken together.
inline void AddCounts(float& counter, int64_t ones) {
  if (ones <= 0 || counter >= kCounterLimit) return;
  const float sum = counter + static_cast<float>(ones);
  counter = sum > kCounterLimit ? kCounterLimit : sum;
}

// The number of set bits in `size` bytes.
inline int64_t OnesInBytes(const unsigned char* bytes, std::size_t size) {
  int64_t ones = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    ones += std::popcount(word);
  }
  if (i == size) return ones;
  uint64_t tail = 0;
  std::memcpy(&tail, bytes + i, size - i);
  return ones + std::popcount(tail);
}

// Counts `size` bytes of 1-bit slots: eight slots each, the set bits value 1
// and the others value 0.
inline void CountOneBitSlots(float* counts, const unsigned char* bytes, std::size_t size) {
  const int64_t ones = OnesInBytes(bytes, size);
  AddCounts(counts[0], static_cast<int64_t>(size) * 8 - ones);
  AddCounts(counts[1], ones);
}

// Counts the slots of `size` bytes of the stored 4- or 8-bit list (`bits`),
// as adding 1 slot by slot would.
void CountStoredSlots(float* counts, const unsigned char* bytes, std::size_t size, int bits);

}  // namespace pixtrace
