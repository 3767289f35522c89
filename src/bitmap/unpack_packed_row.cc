#include "bitmap/unpack_packed_row.h"

#include <span>

#include "base/run_error.h"
#include "bitmap/row_pieces.h"
#include "bitmap/unpack_row_counts.h"
#include "bitmap/unpack_row_slots.h"
#include "model/grid_memory.h"

namespace pixtrace {

namespace {

// Eight stored bytes as one word, the first byte lowest, each byte's bits
// reversed: slot 0 (the high bit) of byte k becomes bit 8k, so column c of
// the eight bytes is bit c.
uint64_t SlotsOfEightBytes(const unsigned char* bytes) {
  uint64_t word = 0;
  for (int k = 7; k >= 0; --k) word = (word << 8) | bytes[k];
  word = ((word >> 1) & 0x5555555555555555ULL) | ((word & 0x5555555555555555ULL) << 1);
  word = ((word >> 2) & 0x3333333333333333ULL) | ((word & 0x3333333333333333ULL) << 2);
  word = ((word >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((word & 0x0F0F0F0F0F0F0F0FULL) << 4);
  return word;
}

uint64_t SlotsOfByte(unsigned char byte) {
  uint64_t slots = 0;
  for (int i = 0; i < 8; ++i) slots |= static_cast<uint64_t>((byte >> (7 - i)) & 1) << i;
  return slots;
}

}  // namespace

bool FitsPackedRows(const BitmapGeometry& geometry, const PixelMasks& masks, int32_t filter) {
  return RuleForRows(geometry, masks) == SlotRule::oneBit && (filter == 0 || filter == 1) &&
         geometry.width >= 1 && geometry.width <= geometry.rowPixels;
}

bool FitsPackedMarks(const BitmapGeometry& geometry, const PixelMasks& masks, int32_t filter) {
  return FitsPackedRows(geometry, masks, filter) && geometry.rowPixels <= kLargestGridBound &&
         geometry.height >= 1 && geometry.height <= kLargestGridBound;
}

void UnpackPackedRow(RowSource& source, PackedMarks& marks, int32_t row) {
  if (source.geometry.rowPixels > marks.lastColumn() + 1) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  UnpackPackedRow(source, marks.Row(row), marks.wordsPerRow());
}

void UnpackPackedRow(RowSource& source, uint64_t* words, std::size_t wordsPerRow) {
  const int32_t rowPixels = source.geometry.rowPixels;
  const int32_t width = source.geometry.width;
  if (width > rowPixels || rowPixels < 0 ||
      static_cast<std::size_t>(rowPixels) > wordsPerRow * 64) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  // A matching pixel is a set bit for filter 1 and a clear one for filter 0.
  const uint64_t flip = source.colorFilter == 1 ? 0 : ~uint64_t{0};
  float* counts = source.counts.count;
  std::size_t column = 0;  // of the next byte's slot 0, a multiple of 8
  const std::size_t rowBytes = (static_cast<std::size_t>(rowPixels) + 7) / 8;
  ReadRowInPieces(source, rowBytes, [&](std::span<const unsigned char> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (column % 64 == 0 && bytes.size() - i >= 8) {
        words[column / 64] = SlotsOfEightBytes(bytes.data() + i) ^ flip;
        i += 8;
        column += 64;
      } else {
        const uint64_t slots = (SlotsOfByte(bytes[i]) ^ flip) & 0xFF;
        words[column / 64] |= slots << (column % 64);
        i += 1;
        column += 8;
      }
    }
    if (source.counts.shown) CountOneBitSlots(counts, bytes.data(), bytes.size());
  });
  // The fill slots beyond the width are never marked.
  const std::size_t full = static_cast<std::size_t>(width) / 64;
  if (width % 64 != 0) words[full] &= (uint64_t{1} << (width % 64)) - 1;
  for (std::size_t w = full + (width % 64 != 0 ? 1 : 0); w < wordsPerRow; ++w) words[w] = 0;
}

}  // namespace pixtrace
