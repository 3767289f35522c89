#include "model/mark_grid.h"

#include <utility>

namespace pixtrace {

namespace {
constexpr int32_t kLargestBound = 32767;  // the bounds are 16-bit numbers
}

void MarkGrid::Create(int32_t lastRow, int32_t lastColumn) {
  // The earlier grid goes first, so that its memory is free for the new one.
  cells_ = ZeroedPages();
  rows_ = 0;
  columns_ = 0;
  if (lastRow < 0 || lastRow > kLargestBound || lastColumn < 0 ||
      lastColumn > kLargestBound) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  const std::size_t rows = static_cast<std::size_t>(lastRow) + 1;
  const std::size_t columns = static_cast<std::size_t>(lastColumn) + 1;
  ZeroedPages cells = ZeroedPages::Allocate(rows * columns * sizeof(Cell));
  if (!cells) RaiseError(ErrorNumber::outOfMemory);
  cells_ = std::move(cells);
  rows_ = static_cast<int32_t>(rows);
  columns_ = static_cast<int32_t>(columns);
}

}  // namespace pixtrace
