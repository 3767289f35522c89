#pragma once

#include <cstddef>
#include <cstdint>

#include "os/zeroed_pages.h"

namespace pixtrace {

// The largest last row or column of a grid: its bounds are 16-bit numbers.
inline constexpr int32_t kLargestGridBound = 32767;

// The size of a grid of marks, rows 0..lastRow and columns 0..lastColumn:
// its rows, each of `perRow` items.
struct GridShape {
  std::size_t rows = 0;
  std::size_t perRow = 0;
};

// The shape of a new grid whose items hold `columnsPerItem` columns each,
// with `extraRows` more rows after the last. A bound above kLargestGridBound
// or below 0 is error 9.
GridShape CheckedGridShape(int32_t lastRow, int32_t lastColumn, std::size_t columnsPerItem,
                           std::size_t extraRows);

// All items of `shape`, `itemSize` bytes each, zeroed in pages from the
// system; memory that cannot be had is error 7.
ZeroedPages AllocateGrid(GridShape shape, std::size_t itemSize);

}  // namespace pixtrace
