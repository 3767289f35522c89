#include "trace/packed_contour.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/run_error.h"
#include "base/word_blocks.h"

namespace pixtrace {

uint64_t PackedContourRow(const uint64_t* above, const uint64_t* row, const uint64_t* below,
                          uint64_t* contour, std::size_t words, uint64_t kept) {
  // A cell with all eight neighbours drawn has its row and both neighbour
  // rows drawn in its column and in the columns beside it. The rows around
  // the picture are 0, and so is every bit from the width on, so a drawn
  // cell on the picture's edge always has an undrawn neighbour: the edge
  // passes need no case of their own. The three rows' columns are taken a
  // block of words at a time, so that both loops are vector instructions.
  constexpr std::size_t kBlock = kContourBlockWords;
  const auto drawnAround = [&](std::size_t w) { return above[w] & row[w] & below[w]; };
  uint64_t found = 0;
  uint64_t columns[kBlock + 2];  // words first - 1 .. first + kBlock
  for (std::size_t first = 0, block = 0; first < words; first += kBlock, ++block) {
    const uint64_t bit = ContourBlockBit(block);
    if (block < 63 && (kept & bit) != 0) continue;
    const std::size_t count = std::min(kBlock, words - first);
    // An undrawn block (most of a logo's row) has no contour cell.
    if (count == kBlock && row[first] == 0 && BlockIsAll(row + first, 0) &&
        BlockIsAll(row + first + kWordBlock, 0)) {
      const WordPair zeros = {0, 0};
      for (std::size_t k = 0; k < kBlock; k += 2)
        std::memcpy(contour + first + k, &zeros, sizeof zeros);
      continue;
    }
    columns[0] = first > 0 ? drawnAround(first - 1) : 0;
    for (std::size_t k = 0; k < count; ++k) columns[k + 1] = drawnAround(first + k);
    const std::size_t next = first + count;
    columns[count + 1] = next < words ? drawnAround(next) : 0;
    uint64_t any = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const uint64_t here = columns[k + 1];
      const uint64_t left = (here << 1) | (columns[k] >> 63);
      const uint64_t right = (here >> 1) | (columns[k + 2] << 63);
      const uint64_t cells = row[first + k] & ~(here & left & right);
      contour[first + k] = cells;
      any |= cells;
    }
    if (any != 0) found |= bit;
  }
  return found;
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
