#pragma once

#include <cstdint>

#include "bitmap/row_source.h"
#include "model/mark_grid.h"

namespace pixtrace {

// Reads one stored row (bytesPerRow bytes) into row `gridRow` of `grid`: a
// pixel of the filter value inside the width becomes 1, every other pixel 0
// (a match beyond the width is left as it is), and every slot is counted.
void UnpackRow(RowSource& source, MarkGrid& grid, int32_t gridRow);

}  // namespace pixtrace
