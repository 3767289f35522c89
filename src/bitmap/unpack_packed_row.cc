#include "bitmap/unpack_packed_row.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "base/run_error.h"
#include "bitmap/one_bit_words.h"
#include "bitmap/pixel_matches.h"
#include "bitmap/row_pieces.h"
#include "bitmap/unpack_row_counts.h"
#include "bitmap/unpack_row_slots.h"
#include "model/grid_memory.h"

namespace pixtrace {

namespace {

uint64_t SlotsOfByte(unsigned char byte) {
  uint64_t slots = 0;
  for (int i = 0; i < 8; ++i) slots |= static_cast<uint64_t>((byte >> (7 - i)) & 1) << i;
  return slots;
}

// The bits per pixel of a stored list's rule, 0 for slot by slot.
int32_t StoredBitsOf(SlotRule rule) {
  switch (rule) {
    case SlotRule::oneBit: return 1;
    case SlotRule::fourBits: return 4;
    case SlotRule::eightBits: return 8;
    case SlotRule::slotBySlot: return 0;
  }
  return 0;
}

// The unpackers below read `pixels` slots of the stored row into words that
// are all 0, a word at a time where a piece holds a whole word's slots at a
// word's start, else slot by slot; then count the piece where the counts
// are shown.

void UnpackOneBitWords(RowSource& source, uint64_t* words, std::size_t pixels) {
  // A matching pixel is a set bit for filter 1 and a clear one for filter 0.
  const uint64_t flip = source.colorFilter == 1 ? 0 : ~uint64_t{0};
  float* counts = source.counts.count;
  std::size_t column = 0;  // of the next byte's slot 0, a multiple of 8
  ReadRowInPieces(source, (pixels + 7) / 8, [&](std::span<const unsigned char> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (column % 64 == 0 && bytes.size() - i >= 8) {
        // The whole words of the piece at once.
        const std::size_t whole = (bytes.size() - i) / 8;
        OneBitWords(bytes.data() + i, whole, flip, words + column / 64);
        i += whole * 8;
        column += whole * 64;
      } else {
        const uint64_t slots = (SlotsOfByte(bytes[i]) ^ flip) & 0xFF;
        words[column / 64] |= slots << (column % 64);
        i += 1;
        column += 8;
      }
    }
    if (source.counts.shown) CountOneBitSlots(counts, bytes.data(), bytes.size());
  });
}

// The marks of `count` pixels that start `offset` columns into a word
// (count at most 64 - offset), in the `bytes` bytes from `in`: copied into
// a word's room, so that the word's comparison takes them.
template <typename Matches>
uint64_t PartOfAWord(const unsigned char* in, std::size_t bytes, std::size_t count,
                     std::size_t offset, Matches matches) {
  unsigned char part[64];
  std::memset(part, 0, sizeof part);
  std::memcpy(part, in, bytes);
  return (matches(part) & ((uint64_t{1} << count) - 1)) << offset;
}

void UnpackEightBitWords(RowSource& source, uint64_t* words, std::size_t pixels) {
  const auto value = static_cast<unsigned char>(source.colorFilter);
  float* counts = source.counts.count;
  std::size_t column = 0;  // of the next byte's pixel
  ReadRowInPieces(source, pixels, [&](std::span<const unsigned char> bytes) {
    const unsigned char* in = bytes.data();
    std::size_t i = 0;
    while (i < bytes.size()) {
      const std::size_t offset = column % 64;
      if (offset == 0 && bytes.size() - i >= 64) {
        // The whole words of the piece at once.
        const std::size_t whole = (bytes.size() - i) / 64;
        MatchesOfEightBitWords(in + i, whole, value, words + column / 64);
        i += whole * 64;
        column += whole * 64;
      } else {
        // A row's last pixels, or a piece's end inside a word.
        const std::size_t count = std::min(64 - offset, bytes.size() - i);
        words[column / 64] |= PartOfAWord(
            in + i, count, count, offset,
            [value](const unsigned char* part) { return MatchesOfEightBitPixels(part, value); });
        i += count;
        column += count;
      }
    }
    if (source.counts.shown) CountStoredSlots(counts, in, bytes.size(), 8);
  });
}

// Slot 0 of a byte is its high nibble.
void UnpackFourBitWords(RowSource& source, uint64_t* words, std::size_t pixels) {
  const auto value = static_cast<unsigned char>(source.colorFilter);
  float* counts = source.counts.count;
  std::size_t column = 0;  // of the next byte's slot 0, even
  ReadRowInPieces(source, (pixels + 1) / 2, [&](std::span<const unsigned char> bytes) {
    const unsigned char* in = bytes.data();
    std::size_t i = 0;
    while (i < bytes.size()) {
      const std::size_t offset = column % 64;
      if (offset == 0 && bytes.size() - i >= 32) {
        const std::size_t whole = (bytes.size() - i) / 32;
        MatchesOfFourBitWords(in + i, whole, value, words + column / 64);
        i += whole * 32;
        column += whole * 64;
      } else {
        const std::size_t count = std::min((64 - offset) / 2, bytes.size() - i);
        words[column / 64] |= PartOfAWord(
            in + i, count, 2 * count, offset,
            [value](const unsigned char* part) { return MatchesOfFourBitPixels(part, value); });
        i += count;
        column += 2 * count;
      }
    }
    if (source.counts.shown) CountStoredSlots(counts, in, bytes.size(), 4);
  });
}

}  // namespace

bool FitsPackedRows(const BitmapGeometry& geometry, const PixelMasks& masks, int32_t filter) {
  const int32_t bits = StoredBitsOf(RuleForRows(geometry, masks));
  return bits != 0 && filter >= 0 && filter < (1 << bits) && geometry.width >= 1 &&
         geometry.width <= geometry.rowPixels;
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
  const auto pixels = static_cast<std::size_t>(rowPixels);
  switch (RuleForRows(source.geometry, source.masks)) {
    case SlotRule::oneBit: UnpackOneBitWords(source, words, pixels); break;
    case SlotRule::fourBits: UnpackFourBitWords(source, words, pixels); break;
    case SlotRule::eightBits: UnpackEightBitWords(source, words, pixels); break;
    // Rows split slot by slot have no packed road (FitsPackedRows).
    case SlotRule::slotBySlot: RaiseError(ErrorNumber::illegalFunctionCall);
  }
  // The fill slots beyond the width are never marked.
  const std::size_t full = static_cast<std::size_t>(width) / 64;
  if (width % 64 != 0) words[full] &= (uint64_t{1} << (width % 64)) - 1;
  for (std::size_t w = full + (width % 64 != 0 ? 1 : 0); w < wordsPerRow; ++w) words[w] = 0;
}

}  // namespace pixtrace
