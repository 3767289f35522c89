#include "bitmap/unpack_row.h"

#include <array>
#include <cstring>
#include <span>

#include "bitmap/row_pieces.h"
#include "bitmap/unpack_row_counts.h"
#include "bitmap/unpack_row_slots.h"
#include "bitmap/unpack_row_stored.h"

namespace pixtrace {

namespace {

// The mark of each of the eight 1-bit slots of a byte whose set bits are the
// matching pixels, slot 0 (the high bit) first.
constexpr std::array<std::array<MarkGrid::Cell, 8>, 256> MakeBitMarks() {
  std::array<std::array<MarkGrid::Cell, 8>, 256> marks{};
  for (int b = 0; b < 256; ++b) {
    for (int i = 0; i < 8; ++i) marks[b][i] = static_cast<MarkGrid::Cell>((b >> (7 - i)) & 1);
  }
  return marks;
}
constexpr auto kBitMarks = MakeBitMarks();

// One slot by the rule: a mismatch is 0 wherever it is, a match is 1 inside
// the width and left alone in the fill slots; every slot is counted.
void UnpackSlot(RowSource& source, MarkGrid::Cell* cells, int32_t column, int byte, int slot) {
  const int32_t mask = source.masks.slotMask[slot];
  const int32_t divisor = source.masks.slotDivisor[slot];
  const int32_t bits = byte & mask;
  if (divisor == 0) {
    // A depth without a stored list, on slot lists no earlier file filled.
    RaiseError(bits == 0 ? ErrorNumber::overflow : ErrorNumber::divisionByZero,
               Fault{FaultKind::depthWithoutSlots, source.geometry.bitsPerPixel});
  }
  const int32_t value = bits / divisor;
  if (value == source.colorFilter) {
    if (column < source.geometry.width) cells[column] = 1;
  } else {
    cells[column] = 0;
  }
  // A stored pair never gives more than 255; a value beyond the table is
  // left uncounted rather than written past its end.
  if (value >= 0 && value < ColorCounts::kEntries && source.counts.shown) {
    source.counts.count[value] += 1.0f;
  }
}

void UnpackBySlots(RowSource& source, MarkGrid::Cell* cells) {
  const int32_t rowPixels = source.geometry.rowPixels;
  const int32_t pixelsPerByte = source.geometry.pixelsPerByte;
  for (int64_t s0 = 0; s0 <= static_cast<int64_t>(rowPixels) - 1; s0 += pixelsPerByte) {
    const int byte = ReadRowByteCode(source);
    for (int i = 0; i < pixelsPerByte; ++i) {
      UnpackSlot(source, cells, static_cast<int32_t>(s0) + i, byte, i);
    }
  }
}

// The same rule for 1 bit per pixel, on the row's bytes as the file hands
// them over.
void UnpackOneBit(RowSource& source, MarkGrid::Cell* cells) {
  const int32_t rowPixels = source.geometry.rowPixels;
  const int32_t width = source.geometry.width;
  const int32_t filter = source.colorFilter;
  float* counts = source.counts.count;
  int32_t s0 = 0;
  const std::size_t rowBytes = (static_cast<std::size_t>(rowPixels) + 7) / 8;
  ReadRowInPieces(source, rowBytes, [&](std::span<const unsigned char> bytes) {
    for (const unsigned char byte : bytes) {
      if (filter != 0 && filter != 1) {
        std::memset(cells + s0, 0, 8);  // no slot can match
      } else if (s0 + 8 <= width) {
        const int matching = filter == 1 ? byte : (~byte & 0xFF);
        std::memcpy(cells + s0, kBitMarks[static_cast<std::size_t>(matching)].data(), 8);
      } else {
        for (int i = 0; i < 8; ++i) {
          const int32_t column = s0 + i;
          if (((byte >> (7 - i)) & 1) == filter) {
            if (column < width) cells[column] = 1;
          } else {
            cells[column] = 0;
          }
        }
      }
      s0 += 8;
    }
    if (source.counts.shown) CountOneBitSlots(counts, bytes.data(), bytes.size());
  });
}

// Checks the row and its columns against the grid once and returns its cells;
// null when the row has no slots.
MarkGrid::Cell* CheckedRow(const BitmapGeometry& geometry, MarkGrid& grid, int32_t gridRow) {
  // The header scan gives 1..8; anything else cannot be split into slots.
  if (geometry.pixelsPerByte < 1 || geometry.pixelsPerByte > PixelMasks::kMaxSlots) {
    RaiseError(ErrorNumber::illegalFunctionCall);
  }
  MarkGrid::Cell* cells = grid.RowData(gridRow);
  if (geometry.rowPixels <= 0) return nullptr;
  // The groups fill whole bytes: the last column written is the end of the
  // last group, rowPixels - 1 when the slots fill the row.
  const int64_t groups = (static_cast<int64_t>(geometry.rowPixels) + geometry.pixelsPerByte - 1) /
                         geometry.pixelsPerByte;
  const int64_t lastColumn = groups * geometry.pixelsPerByte - 1;
  if (lastColumn > grid.lastColumn()) RaiseError(ErrorNumber::subscriptOutOfRange);
  return cells;
}

}  // namespace

void UnpackRowSlotBySlot(RowSource& source, MarkGrid& grid, int32_t gridRow) {
  MarkGrid::Cell* cells = CheckedRow(source.geometry, grid, gridRow);
  if (cells != nullptr) UnpackBySlots(source, cells);
}

void UnpackRow(RowSource& source, MarkGrid& grid, int32_t gridRow) {
  MarkGrid::Cell* cells = CheckedRow(source.geometry, grid, gridRow);
  if (cells == nullptr) return;
  switch (RuleForRows(source.geometry, source.masks)) {
    case SlotRule::oneBit: UnpackOneBit(source, cells); break;
    case SlotRule::fourBits: UnpackStoredBytes(source, cells, 4); break;
    case SlotRule::eightBits: UnpackStoredBytes(source, cells, 8); break;
    case SlotRule::slotBySlot: UnpackBySlots(source, cells); break;
  }
}

}  // namespace pixtrace
