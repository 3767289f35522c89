#include "bitmap/unpack_row_counts.h"

namespace pixtrace {

// Counts the slots of `size` bytes of the stored 4- or 8-bit list. A long
// piece is gathered in integers and added once per value (AddCounts gives
// what adding 1 slot by slot gives); a short one is added slot by slot.
void CountStoredSlots(float* counts, const unsigned char* bytes, std::size_t size, int bits) {
  if (size < 256) {
    for (std::size_t i = 0; i < size; ++i) {
      if (bits == 8) {
        counts[bytes[i]] += 1.0f;
      } else {
        counts[bytes[i] >> 4] += 1.0f;
        counts[bytes[i] & 15] += 1.0f;
      }
    }
    return;
  }
  // Four tables taken in turn, summed at the end: a run of equal bytes
  // increments four counters, not one whose every add waits for the last.
  uint32_t tables[4][256] = {};
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    ++tables[0][bytes[i]];
    ++tables[1][bytes[i + 1]];
    ++tables[2][bytes[i + 2]];
    ++tables[3][bytes[i + 3]];
  }
  for (; i < size; ++i) ++tables[0][bytes[i]];
  uint32_t ofByte[256];
  for (int b = 0; b < 256; ++b)
    ofByte[b] = tables[0][b] + tables[1][b] + tables[2][b] + tables[3][b];
  if (bits == 8) {
    for (int v = 0; v < 256; ++v) AddCounts(counts[v], ofByte[v]);
    return;
  }
  int64_t ofValue[16] = {};
  for (int b = 0; b < 256; ++b) {
    ofValue[b >> 4] += ofByte[b];
    ofValue[b & 15] += ofByte[b];
  }
  for (int v = 0; v < 16; ++v) AddCounts(counts[v], ofValue[v]);
}

}  // namespace pixtrace
