#pragma once

#include <cstdint>

#include "model/mark_grid.h"
#include "script/rect_lines.h"

namespace pixtrace {

// One RECT line per run of marked cells in columns 0 .. width - 1 of grid row
// `gridRow`, with `rowNumber` in the Y coordinates.
void WriteRowRects(RectLines& lines, const MarkGrid& grid, int32_t gridRow, int32_t width,
                   int32_t rowNumber);

}  // namespace pixtrace
