#pragma once

#include <cstdint>

#include "model/mark_grid.h"

// The marking passes behind MarkContours, over rows 1..height and columns
// 0..width-1 of the grid: edge columns, edge rows, the inner cells' undrawn
// neighbours, then the cells that stayed 1 are cleared.

namespace pixtrace {

// Whether every cell the passes touch lies inside the grid.
bool ContourRangeFits(const MarkGrid& grid, int32_t width, int32_t height);

// The passes one checked access at a time, in the order given: a cell outside
// the grid is error 9 at the very access that leaves it.
void MarkContourCellsChecked(MarkGrid& grid, int32_t width, int32_t height);

// The same result on row pointers, for large pictures. Only when
// ContourRangeFits holds.
void MarkContourCellsFast(MarkGrid& grid, int32_t width, int32_t height);

}  // namespace pixtrace
