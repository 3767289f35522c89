#include "base/bit_transpose.h"

namespace pixtrace {

void TransposeBits(uint64_t bits[64]) {
  // Swaps the off-diagonal halves of ever smaller blocks: the high half of
  // row k's block with the low half of row k + j's.
  uint64_t mask = 0x00000000FFFFFFFFULL;
  for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const uint64_t swap = ((bits[k] >> j) ^ bits[k | j]) & mask;
      bits[k] ^= swap << j;
      bits[k | j] ^= swap;
    }
  }
}

}  // namespace pixtrace
