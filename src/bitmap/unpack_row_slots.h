#pragma once

#include <cstdint>

#include "bitmap/row_source.h"
#include "model/mark_grid.h"

namespace pixtrace {

// UnpackRow by the plain slot-by-slot rule, whatever the depth. UnpackRow
// takes a faster road for the stored 1-, 4- and 8-bit lists; the two must
// agree exactly.
void UnpackRowSlotBySlot(RowSource& source, MarkGrid& grid, int32_t gridRow);

// The slot rule the rows are read by: the one decided when the lists were
// selected. Lists selected for bytes of other slots than the picture's
// (which the run never does) are read slot by slot, so that no road
// writes beyond the checked row.
inline SlotRule RuleForRows(const BitmapGeometry& geometry, const PixelMasks& masks) {
  return SlotsOfRule(masks.rule) == geometry.pixelsPerByte ? masks.rule : SlotRule::slotBySlot;
}

}  // namespace pixtrace
