#pragma once

#include <cstdint>

#include "bitmap/row_source.h"
#include "model/mark_grid.h"

namespace pixtrace {

// The slot rule for the stored 4- or 8-bit list (`bits`), on the row's
// bytes as the file hands them over, into the checked row `cells`.
void UnpackStoredBytes(RowSource& source, MarkGrid::Cell* cells, int bits);

}  // namespace pixtrace
