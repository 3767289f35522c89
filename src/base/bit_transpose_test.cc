/*
 * Checks the in-place transpose cell by cell against a copy of the input.
 */
#include "base/bit_transpose.h"

#include <gtest/gtest.h>

#include <random>

namespace pixtrace {
namespace {

TEST(TransposeBits, MovesEveryCellToItsMirror) {
  std::mt19937_64 random(1);
  for (int trial = 0; trial < 20; ++trial) {
    uint64_t bits[64], original[64];
    // Trial 0 is the diagonal, which must come out unchanged; the later ones are random but
    // repeatable through the fixed seed.
    for (int i = 0; i < 64; ++i) original[i] = bits[i] = trial == 0 ? uint64_t{1} << i : random();
    TransposeBits(bits);
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < 64; ++c) {
        ASSERT_EQ((bits[c] >> r) & 1, (original[r] >> c) & 1) << r << ", " << c;
      }
    }
  }
}

}  // namespace
}  // namespace pixtrace
