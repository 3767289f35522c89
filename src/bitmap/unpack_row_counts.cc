#include "bitmap/unpack_row_counts.h"

#include "bitmap/byte_histogram.h"

namespace pixtrace {

// A long piece is gathered in integers by the bytes' histogram and added
// once per value (AddCounts gives what adding 1 slot by slot gives); a
// short one is added slot by slot.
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
  uint32_t ofByte[256] = {};
  AddByteHistogram(ofByte, bytes, size);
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
