#include "model/packed_marks.h"

#include <utility>

#include "base/run_error.h"

namespace pixtrace {

namespace {

constexpr int32_t kLargestBound = 32767;  // the grid's bounds are 16-bit numbers

}  // namespace

void PackedMarks::Create(int32_t lastRow, int32_t lastColumn) {
  // The earlier marks go first, so that their memory is free for the new.
  words_ = ZeroedPages();
  rows_ = 0;
  columns_ = 0;
  wordsPerRow_ = 0;
  if (lastRow < 0 || lastRow > kLargestBound || lastColumn < 0 || lastColumn > kLargestBound) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  const std::size_t wordsPerRow = (static_cast<std::size_t>(lastColumn) + 1 + 63) / 64;
  const std::size_t rows = static_cast<std::size_t>(lastRow) + 2;  // and the row of 0s
  ZeroedPages words = ZeroedPages::Allocate(rows * wordsPerRow * sizeof(uint64_t));
  if (!words) RaiseError(ErrorNumber::outOfMemory);
  words_ = std::move(words);
  rows_ = lastRow + 1;
  columns_ = lastColumn + 1;
  wordsPerRow_ = wordsPerRow;
}

std::size_t PackedMarks::Offset(int32_t row) const {
  if (row < 0 || row > rows_) RaiseError(ErrorNumber::subscriptOutOfRange);
  return static_cast<std::size_t>(row) * wordsPerRow_;
}

}  // namespace pixtrace
