#include "bitmap/unpack_row_stored.h"

#include <algorithm>
#include <span>

#include "base/run_error.h"
#include "bitmap/row_pieces.h"
#include "bitmap/unpack_row_counts.h"

namespace pixtrace {

namespace {

// A slot by the rule: a mismatch is 0 wherever it is, a match is 1 inside
// the width and left alone in the fill slots.
inline void MarkSlot(MarkGrid::Cell* cells, int32_t column, int32_t width, bool match) {
  if (!match) {
    cells[column] = 0;
  } else if (column < width) {
    cells[column] = 1;
  }
}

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

}  // namespace

// Slot 0 is the high nibble.
void UnpackStoredBytes(RowSource& source, MarkGrid::Cell* cells, int bits) {
  const int32_t slots = bits == 8 ? 1 : 2;
  const int32_t width = source.geometry.width;
  const int32_t filter = source.colorFilter;
  float* counts = source.counts.count;
  int32_t s0 = 0;
  const std::size_t rowBytes =
      (static_cast<std::size_t>(source.geometry.rowPixels) + slots - 1) / slots;
  ReadRowInPieces(source, rowBytes, [&](std::span<const unsigned char> bytes) {
    const auto size = static_cast<int32_t>(bytes.size());
    // The bytes whose slots all lie inside the width, then the others.
    const int32_t inside = std::clamp<int32_t>((width - s0) / slots, 0, size);
    const unsigned char* in = bytes.data();
    MarkGrid::Cell* out = cells + s0;
    if (bits == 8) {
      for (int32_t i = 0; i < inside; ++i) out[i] = in[i] == filter ? 1 : 0;
    } else {
      for (int32_t i = 0; i < inside; ++i) {
        out[2 * i] = (in[i] >> 4) == filter ? 1 : 0;
        out[2 * i + 1] = (in[i] & 15) == filter ? 1 : 0;
      }
    }
    for (int32_t i = inside; i < size; ++i) {
      const int32_t column = s0 + i * slots;
      if (bits == 8) {
        MarkSlot(cells, column, width, in[i] == filter);
      } else {
        MarkSlot(cells, column, width, (in[i] >> 4) == filter);
        MarkSlot(cells, column + 1, width, (in[i] & 15) == filter);
      }
    }
    s0 += size * slots;
    if (source.counts.shown) CountStoredSlots(counts, in, bytes.size(), bits);
  });
}

}  // namespace pixtrace
