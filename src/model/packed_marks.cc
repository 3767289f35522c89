#include "model/packed_marks.h"

#include "base/run_error.h"

namespace pixtrace {

void PackedMarks::Create(int32_t lastRow, int32_t lastColumn) {
  // The earlier marks go first, so that their memory is free for the new.
  words_ = ZeroedPages();
  rows_ = 0;
  columns_ = 0;
  wordsPerRow_ = 0;
  const GridShape shape = CheckedGridShape(lastRow, lastColumn, 64, 1);  // and the row of 0s
  words_ = AllocateGrid(shape, sizeof(uint64_t));
  rows_ = lastRow + 1;
  columns_ = lastColumn + 1;
  wordsPerRow_ = shape.perRow;
}

std::size_t PackedMarks::Offset(int32_t row) const {
  if (row < 0 || row > rows_) RaiseError(ErrorNumber::subscriptOutOfRange);
  return static_cast<std::size_t>(row) * wordsPerRow_;
}

}  // namespace pixtrace
