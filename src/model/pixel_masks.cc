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

}  // namespace

const StoredSlotList* FindStoredSlotList(int32_t bitsPerPixel) {
  for (const StoredSlotList& list : kStoredLists) {
    if (list.bitsPerPixel == bitsPerPixel) return &list;
  }
  return nullptr;
}

void SelectSlotLists(PixelMasks& masks, const BitmapGeometry& geometry) {
  const StoredSlotList* list = FindStoredSlotList(geometry.bitsPerPixel);
  if (list == nullptr) return;
  const int32_t slots = std::min(geometry.pixelsPerByte, list->slots);
  for (int32_t i = 0; i < slots; ++i) {
    masks.slotMask[i] = list->mask[i];
    masks.slotDivisor[i] = list->divisor[i];
  }
}

}  // namespace pixtrace
