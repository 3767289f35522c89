#include "bitmap/unpack_row.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "bitmap/unpack_row_counts.h"
#include "bitmap/unpack_row_slots.h"
#include "run/run_state.h"

namespace pixtrace {

namespace {

constexpr int kIllegalFunctionCall = 5;  // the code of an empty read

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
  if (divisor == 0) RaiseError(bits == 0 ? 6 : 11);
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
    if (bytes.empty()) RaiseError(kIllegalFunctionCall);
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

// Which stored list of more than one bit the working lists hold, as the
// rows split by it: 4 or 8, or 0 for neither.
int StoredBitsInUse(const RunState& state) {
  for (const int32_t bits : {4, 8}) {
    const StoredSlotList* list = FindStoredSlotList(bits);
    if (list == nullptr || state.geometry.pixelsPerByte != list->slots) continue;
    bool same = true;
    for (int i = 0; i < list->slots; ++i) {
      same = same && state.masks.slotMask[i] == list->mask[i] &&
             state.masks.slotDivisor[i] == list->divisor[i];
    }
    if (same) return bits;
  }
  return 0;
}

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
  uint32_t ofByte[256] = {};
  for (std::size_t i = 0; i < size; ++i) ++ofByte[bytes[i]];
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

// The slot rule for the stored 4- and 8-bit lists (slot 0 the high nibble),
// on the row's bytes as the file hands them over. As for 1 bit, each piece
// is marked and counted before the next is read.
void UnpackStoredBytes(RunState& state, MarkGrid::Cell* cells, int bits) {
  const int32_t slots = bits == 8 ? 1 : 2;
  const int32_t width = state.geometry.width;
  const int32_t filter = state.settings.colorFilter;
  float* counts = state.colorCounts.count;
  int32_t s0 = 0;
  std::size_t left = (static_cast<std::size_t>(state.geometry.rowPixels) + slots - 1) / slots;
  while (left > 0) {
    std::span<const unsigned char> bytes = state.bitmapFile.ReadBytes(left);
    if (bytes.empty()) RaiseError(kIllegalFunctionCall);
    left -= bytes.size();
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
    CountStoredSlots(counts, in, bytes.size(), bits);
  }
}

// Checks the row and its columns against the grid once and returns its cells;
// null when the row has no slots.
MarkGrid::Cell* CheckedRow(RunState& state, int32_t gridRow) {
  const BitmapGeometry& geometry = state.geometry;
  // The header scan gives 1..8; anything else cannot be split into slots.
  if (geometry.pixelsPerByte < 1 || geometry.pixelsPerByte > PixelMasks::kMaxSlots) {
    RaiseError(5);
  }
  MarkGrid::Cell* cells = state.markGrid.RowData(gridRow);
  if (geometry.rowPixels <= 0) return nullptr;
  // The groups fill whole bytes: the last column written is the end of the
  // last group, rowPixels - 1 when the slots fill the row.
  const int64_t groups =
      (static_cast<int64_t>(geometry.rowPixels) + geometry.pixelsPerByte - 1) /
      geometry.pixelsPerByte;
  const int64_t lastColumn = groups * geometry.pixelsPerByte - 1;
  if (lastColumn > state.markGrid.lastColumn()) RaiseError(9);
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
