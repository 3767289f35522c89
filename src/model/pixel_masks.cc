/*
 * Holds the stored masks and divisors for 1, 4 and 8 bits per pixel, copies the list of the
 * picture's depth into the working lists and then decides the rule. The decision compares what the
 * working lists hold, not the depth, so values left by an earlier selection count too.
 */
#include "model/pixel_masks.h"

#include <algorithm>

namespace pixtrace {

namespace {

// The depths that have their own list; every other depth keeps whatever the
// working lists already hold.
constexpr StoredSlotList kStoredLists[] = {
    {1, 8, {128, 64, 32, 16, 8, 4, 2, 1}, {128, 64, 32, 16, 8, 4, 2, 1}},
    {4, 2, {240, 15}, {16, 1}},
    {8, 1, {255}, {1}},
};

// Whether the working lists hold `list` in all its slots.
bool HoldsList(const PixelMasks& masks, const StoredSlotList& list) {
  for (int32_t i = 0; i < list.slots; ++i) {
    if (masks.slotMask[i] != list.mask[i] || masks.slotDivisor[i] != list.divisor[i]) {
      return false;
    }
  }
  return true;
}

SlotRule RuleOfList(int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return SlotRule::oneBit;
    case 4: return SlotRule::fourBits;
    case 8: return SlotRule::eightBits;
    default: return SlotRule::slotBySlot;
  }
}

}  // namespace

int32_t SlotsOfRule(SlotRule rule) {
  switch (rule) {
    case SlotRule::oneBit: return 8;
    case SlotRule::fourBits: return 2;
    case SlotRule::eightBits: return 1;
    case SlotRule::slotBySlot: break;
  }
  return 0;
}

const StoredSlotList* FindStoredSlotList(int32_t bitsPerPixel) {
  for (const StoredSlotList& list : kStoredLists) {
    if (list.bitsPerPixel == bitsPerPixel) return &list;
  }
  return nullptr;
}

void SelectSlotLists(PixelMasks& masks, const BitmapGeometry& geometry) {
  if (const StoredSlotList* list = FindStoredSlotList(geometry.bitsPerPixel)) {
    // The smaller count keeps the copy inside the stored list; working slots beyond it keep their
    // earlier values.
    const int32_t slots = std::min(geometry.pixelsPerByte, list->slots);
    for (int32_t i = 0; i < slots; ++i) {
      masks.slotMask[i] = list->mask[i];
      masks.slotDivisor[i] = list->divisor[i];
    }
  }
  masks.rule = SlotRule::slotBySlot;
  for (const StoredSlotList& list : kStoredLists) {
    // The slot counts 8, 2 and 1 differ, so at most one list matches. With 5 bits and 2 pixels per
    // byte after a 4-bit picture, slots 0 and 1 still hold 240 and 15, which gives fourBits.
    if (list.slots == geometry.pixelsPerByte && HoldsList(masks, list)) {
      masks.rule = RuleOfList(list.bitsPerPixel);
    }
  }
}

}  // namespace pixtrace
