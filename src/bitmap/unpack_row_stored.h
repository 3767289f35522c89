#pragma once

#include <cstdint>

#include "bitmap/row_source.h"
#include "model/mark_grid.h"

namespace pixtrace {

// Which stored list of more than one bit the working lists hold, with the
// slots per byte it needs: 4 or 8, or 0 for neither.
int StoredBitsInUse(const BitmapGeometry& geometry, const PixelMasks& masks);

// The slot rule for the stored 4- or 8-bit list (`bits`), on the row's
// bytes as the file hands them over, into the checked row `cells`.
void UnpackStoredBytes(const RowSource& source, MarkGrid::Cell* cells, int bits);

}  // namespace pixtrace
