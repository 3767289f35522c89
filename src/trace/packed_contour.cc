#include "trace/packed_contour.h"

#include <algorithm>
#include <vector>

#include "base/run_error.h"

namespace pixtrace {

void PackedContourRow(const uint64_t* above, const uint64_t* row, const uint64_t* below,
                      uint64_t* contour, std::size_t words) {
  if (words == 0) return;
  // A cell with all eight neighbours drawn has its row and both neighbour
  // rows drawn in its column and in the columns beside it. The rows around
  // the picture are 0, and so is every bit from the width on, so a drawn
  // cell on the picture's edge always has an undrawn neighbour: the edge
  // passes need no case of their own.
  uint64_t before = 0;  // the three rows drawn, per column, of word w - 1
  uint64_t here = above[0] & row[0] & below[0];
  for (std::size_t w = 0; w < words; ++w) {
    const uint64_t after = w + 1 < words ? above[w + 1] & row[w + 1] & below[w + 1] : 0;
    const uint64_t left = (here << 1) | (before >> 63);
    const uint64_t right = (here >> 1) | (after << 63);
    contour[w] = row[w] & ~(here & left & right);
    before = here;
    here = after;
  }
}

void MarkPackedContour(PackedMarks& marks, int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width - 1 > marks.lastColumn() || height > marks.lastRow()) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  const std::size_t words = marks.wordsPerRow();
  std::vector<uint64_t> above(words, 0);  // the row before, as drawn
  std::vector<uint64_t> drawn(words);
  for (int32_t r = 1; r <= height; ++r) {
    uint64_t* row = marks.Row(r);
    std::copy(row, row + words, drawn.begin());
    PackedContourRow(above.data(), drawn.data(), marks.Row(r + 1), row, words);
    above.swap(drawn);
  }
}

}  // namespace pixtrace
