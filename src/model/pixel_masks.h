#pragma once

#include <cstdint>

#include "model/bitmap_geometry.h"

namespace pixtrace {

// The masks and divisors that split a pixel byte into its slots, slot 0 the
// high-order bits. The stored lists exist for 1, 4 and 8 bits per pixel; the
// working lists are filled from them once per header scan and keep what an
// earlier attempt left for any other depth.
struct PixelMasks {
  static constexpr int kMaxSlots = 8;
  int32_t slotMask[kMaxSlots] = {};
  int32_t slotDivisor[kMaxSlots] = {};
};

// The stored list for a depth, or null for a depth without one.
struct StoredSlotList {
  int32_t bitsPerPixel;
  int32_t slots;
  int32_t mask[PixelMasks::kMaxSlots];
  int32_t divisor[PixelMasks::kMaxSlots];
};
const StoredSlotList* FindStoredSlotList(int32_t bitsPerPixel);

// Copies the stored list of `bitsPerPixel` into the working lists, slots
// 0 .. pixelsPerByte - 1; any other depth copies nothing.
void SelectSlotLists(PixelMasks& masks, const BitmapGeometry& geometry);

}  // namespace pixtrace
