#pragma once

#include <cstdint>

namespace pixtrace {

// The 64 x 64 bit block `bits` (bit c of word r is cell (r, c)) transposed
// in place: bit r of word c becomes that cell.
void TransposeBits(uint64_t bits[64]);

}  // namespace pixtrace
