#pragma once

#include <cstdint>

#include "model/bitmap_geometry.h"

namespace pixtrace {

// How the rows split into slots: by the stored list of 1, 4 or 8 bits in
// the working lists, whose rows the unpacking reads a piece of bytes at a
// time, or slot by slot by the masks and divisors, whatever they hold.
enum class SlotRule { slotBySlot, oneBit, fourBits, eightBits };

// The masks and divisors that split a pixel byte into its slots, slot 0 the
// high-order bits. The stored lists exist for 1, 4 and 8 bits per pixel; the
// working lists are filled from them once per header scan and keep what an
// earlier attempt left for any other depth. `rule` says which stored list
// the working lists hold for the slots of the picture's bytes, decided when
// the lists are selected.
struct PixelMasks {
  static constexpr int kMaxSlots = 8;
  int32_t slotMask[kMaxSlots] = {};
  int32_t slotDivisor[kMaxSlots] = {};
  SlotRule rule = SlotRule::slotBySlot;
};

// The slots per byte that the rule's stored list splits a byte into (0 for
// slot by slot).
int32_t SlotsOfRule(SlotRule rule);

// The stored list for a depth, or null for a depth without one.
struct StoredSlotList {
  int32_t bitsPerPixel;
  int32_t slots;
  int32_t mask[PixelMasks::kMaxSlots];
  int32_t divisor[PixelMasks::kMaxSlots];
};
const StoredSlotList* FindStoredSlotList(int32_t bitsPerPixel);

// Copies the stored list of `bitsPerPixel` into the working lists, slots
// 0 .. pixelsPerByte - 1; any other depth copies nothing. Then decides the
// rule: the stored list whose slots per byte are the picture's
// pixelsPerByte and which the working lists hold slot for slot, or slot by
// slot where none is.
void SelectSlotLists(PixelMasks& masks, const BitmapGeometry& geometry);

}  // namespace pixtrace
