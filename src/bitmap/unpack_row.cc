#include "bitmap/unpack_row.h"

#include <array>
#include <cstring>
#include <span>

#include "bitmap/unpack_row_counts.h"
#include "bitmap/unpack_row_slots.h"
#include "bitmap/unpack_row_stored.h"
#include "model/run_state.h"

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
void UnpackSlot(RunState& state, MarkGrid::Cell* cells, int32_t column, int byte, int slot) {
  const int32_t mask = state.masks.slotMask[slot];
  const int32_t divisor = state.masks.slotDivisor[slot];
  const int32_t bits = byte & mask;
  if (divisor == 0) RaiseError(bits == 0 ? ErrorNumber::overflow : ErrorNumber::divisionByZero);
  const int32_t value = bits / divisor;
  if (value == state.settings.colorFilter) {
    if (column < state.geometry.width) cells[column] = 1;
  } else {
    cells[column] = 0;
  }
  // A stored pair never gives more than 255; a value beyond the table is
  // left uncounted rather than written past its end.
  if (value >= 0 && value < ColorCounts::kEntries) state.colorCounts.count[value] += 1.0f;
}

void UnpackBySlots(RunState& state, MarkGrid::Cell* cells) {
  const int32_t rowPixels = state.geometry.rowPixels;
  const int32_t pixelsPerByte = state.geometry.pixelsPerByte;
  for (int64_t s0 = 0; s0 <= static_cast<int64_t>(rowPixels) - 1; s0 += pixelsPerByte) {
    const int byte = state.bitmapFile.ReadByteCode();
    for (int i = 0; i < pixelsPerByte; ++i) {
      UnpackSlot(state, cells, static_cast<int32_t>(s0) + i, byte, i);
    }
  }
}

// The same rule for 1 bit per pixel, on the row's bytes as the file hands
// them over. Each piece is marked and counted before the next is read, so a
// file that ends (error 5) or fails inside the row leaves the bytes before
// it marked and counted, as byte-by-byte reading does.
void UnpackOneBit(RunState& state, MarkGrid::Cell* cells) {
  const int32_t rowPixels = state.geometry.rowPixels;
  const int32_t width = state.geometry.width;
  const int32_t filter = state.settings.colorFilter;
  float* counts = state.colorCounts.count;
  int32_t s0 = 0;
  std::size_t left = (static_cast<std::size_t>(rowPixels) + 7) / 8;
  while (left > 0) {
    std::span<const unsigned char> bytes = state.bitmapFile.ReadBytes(left);
    if (bytes.empty()) RaiseError(ErrorNumber::illegalFunctionCall);
    left -= bytes.size();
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
    CountOneBitSlots(counts, bytes.data(), bytes.size());
  }
}

// Checks the row and its columns against the grid once and returns its cells;
// null when the row has no slots.
MarkGrid::Cell* CheckedRow(RunState& state, int32_t gridRow) {
  const BitmapGeometry& geometry = state.geometry;
  // The header scan gives 1..8; anything else cannot be split into slots.
  if (geometry.pixelsPerByte < 1 || geometry.pixelsPerByte > PixelMasks::kMaxSlots) {
    RaiseError(ErrorNumber::illegalFunctionCall);
  }
  MarkGrid::Cell* cells = state.markGrid.RowData(gridRow);
  if (geometry.rowPixels <= 0) return nullptr;
  // The groups fill whole bytes: the last column written is the end of the
  // last group, rowPixels - 1 when the slots fill the row.
  const int64_t groups =
      (static_cast<int64_t>(geometry.rowPixels) + geometry.pixelsPerByte - 1) /
      geometry.pixelsPerByte;
  const int64_t lastColumn = groups * geometry.pixelsPerByte - 1;
  if (lastColumn > state.markGrid.lastColumn()) RaiseError(ErrorNumber::subscriptOutOfRange);
  return cells;
}

}  // namespace

bool UnpacksAsOneBit(const RunState& state) {
  if (state.geometry.pixelsPerByte != 8) return false;
  const StoredSlotList* oneBit = FindStoredSlotList(1);
  for (int i = 0; i < oneBit->slots; ++i) {
    if (state.masks.slotMask[i] != oneBit->mask[i] ||
        state.masks.slotDivisor[i] != oneBit->divisor[i]) {
      return false;
    }
  }
  return true;
}

void UnpackRowSlotBySlot(RunState& state, int32_t gridRow) {
  MarkGrid::Cell* cells = CheckedRow(state, gridRow);
  if (cells != nullptr) UnpackBySlots(state, cells);
}

void UnpackRow(RunState& state, int32_t gridRow) {
  MarkGrid::Cell* cells = CheckedRow(state, gridRow);
  if (cells == nullptr) return;
  if (UnpacksAsOneBit(state)) {
    UnpackOneBit(state, cells);
  } else if (const int bits = StoredBitsInUse(state); bits != 0) {
    UnpackStoredBytes(state, cells, bits);
  } else {
    UnpackBySlots(state, cells);
  }
}

}  // namespace pixtrace
