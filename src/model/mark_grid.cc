#include "model/mark_grid.h"

namespace pixtrace {

void MarkGrid::Create(int32_t lastRow, int32_t lastColumn) {
  // The earlier grid goes first, so that its memory is free for the new one.
  cells_ = ZeroedPages();
  rows_ = 0;
  columns_ = 0;
  const GridShape shape = CheckedGridShape(lastRow, lastColumn, 1, 0);
  cells_ = AllocateGrid(shape, sizeof(Cell));
  rows_ = lastRow + 1;
  columns_ = lastColumn + 1;
}

void MarkGrid::CreateOneRow(int32_t lastColumn) {
  cells_ = ZeroedPages();
  rows_ = 0;
  columns_ = 0;
  if (lastColumn < 0) RaiseError(ErrorNumber::subscriptOutOfRange);
  cells_ = AllocateGrid({1, static_cast<std::size_t>(lastColumn) + 1}, sizeof(Cell));
  rows_ = 1;
  columns_ = lastColumn + 1;
}

}  // namespace pixtrace
