#include "trace/packed_contour.h"

#include <algorithm>
#include <vector>

#include "base/run_error.h"

namespace pixtrace {

void MarkPackedContour(PackedMarks& marks, int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width - 1 > marks.lastColumn() || height > marks.lastRow()) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  const std::size_t words = marks.wordsPerRow();
  // A cell with all eight neighbours drawn has its row and both neighbour
  // rows drawn in its column and in the columns beside it. Row 0 and the
  // row after the last are 0, and so is every bit from column width on, so
  // a drawn cell on the picture's edge always has an undrawn neighbour: the
  // edge passes need no case of their own.
  std::vector<uint64_t> above(words, 0);  // the row before, as drawn
  std::vector<uint64_t> column(words);    // the three rows drawn, per column
  for (int32_t r = 1; r <= height; ++r) {
    uint64_t* row = marks.Row(r);
    const uint64_t* below = marks.Row(r + 1);
    for (std::size_t w = 0; w < words; ++w) column[w] = above[w] & row[w] & below[w];
    std::copy(row, row + words, above.begin());
    for (std::size_t w = 0; w < words; ++w) {
      const uint64_t left = (column[w] << 1) | (w > 0 ? column[w - 1] >> 63 : 0);
      const uint64_t right = (column[w] >> 1) | (w + 1 < words ? column[w + 1] << 63 : 0);
      row[w] &= ~(column[w] & left & right);
    }
  }
}

}  // namespace pixtrace
