#pragma once

#include <cstdint>

#include "bitmap/row_source.h"
#include "model/mark_grid.h"

namespace pixtrace {

// UnpackRow by the plain slot-by-slot rule, whatever the depth. UnpackRow
// takes a faster road for 1 bit per pixel; the two must agree exactly.
void UnpackRowSlotBySlot(const RowSource& source, MarkGrid& grid, int32_t gridRow);

// Whether the rows split by the 1-bit rule: eight slots per byte with the
// stored 1-bit list in the working lists. The faster roads assume it.
bool UnpacksAsOneBit(const BitmapGeometry& geometry, const PixelMasks& masks);

}  // namespace pixtrace
