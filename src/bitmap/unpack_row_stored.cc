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
