#include "script/row_rects.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/run_error.h"

namespace pixtrace {

namespace {

using Cell = MarkGrid::Cell;

// The first column from `x` on, before `end`, whose cell differs from
// `value`, or `end`. Eight cells are compared at a time.
int32_t NextChange(const Cell* cells, int32_t x, int32_t end, Cell value) {
  static_assert(sizeof(Cell) == 1);
  const uint64_t pattern = 0x0101010101010101ULL * value;
  while (end - x >= 8) {
    uint64_t word;
    std::memcpy(&word, cells + x, sizeof word);
    const uint64_t differ = word ^ pattern;
    if (differ != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                 : std::countl_zero(differ);
      return x + bit / 8;
    }
    x += 8;
  }
  while (x < end && cells[x] == value) ++x;
  return x;
}

}  // namespace

void WriteRowRects(RectLines& lines, const MarkGrid& grid, int32_t gridRow, int32_t width,
                   int32_t rowNumber) {
  if (width <= 0) return;                     // no cell is read
  const Cell* cells = grid.RowData(gridRow);  // a row outside the grid is error 9
  // A header width beyond the grid: the scan reads up to the grid's last
  // column, and the read after it is error 9.
  const int32_t inside = std::min(width, grid.lastColumn() + 1);

  lines.StartRow(rowNumber);
  Cell runState = 0;
  int32_t x = NextChange(cells, 0, inside, runState);
  while (x < inside) {
    if (runState == 0) {
      lines.Start(x);
      runState = 1;
    } else {
      lines.End(x);
      runState = 0;
    }
    x = NextChange(cells, x + 1, inside, runState);
  }
  if (inside < width) RaiseError(ErrorNumber::subscriptOutOfRange);
  if (runState == 1) lines.End(width);
}

}  // namespace pixtrace
