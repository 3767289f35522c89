/*
 * Turns a grid's bounds into rows and items per row, then gets zeroed memory for that shape,
 * raising an error where either fails.
 */
#include "model/grid_memory.h"

#include "base/run_error.h"

namespace pixtrace {

GridShape CheckedGridShape(int32_t lastRow, int32_t lastColumn, std::size_t columnsPerItem,
                           std::size_t extraRows) {
  if (lastRow < 0 || lastRow > kLargestGridBound || lastColumn < 0 ||
      lastColumn > kLargestGridBound) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  const std::size_t columns = static_cast<std::size_t>(lastColumn) + 1;
  // Rounds up to whole items: 65 columns at 64 per item take (65 + 63) / 64 = 2.
  return {static_cast<std::size_t>(lastRow) + 1 + extraRows,
          (columns + columnsPerItem - 1) / columnsPerItem};
}

ZeroedPages AllocateGrid(GridShape shape, std::size_t itemSize) {
  ZeroedPages items = ZeroedPages::Allocate(shape.rows * shape.perRow * itemSize);
  if (!items) RaiseError(ErrorNumber::outOfMemory);
  return items;
}

}  // namespace pixtrace
