#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/word_blocks.h"
#include "model/packed_marks.h"

namespace pixtrace {

// The marking passes on packed marks, in place: a drawn cell stays set
// exactly when it is a contour cell of the passes (on row 1, row height,
// column 0 or column width - 1, or with an undrawn cell among its eight
// neighbours); every other cell becomes 0. Only zero or non-zero of the
// passes' counts reaches the circles, so the bit is all that is kept.
// Rows 1..height and columns 0..width-1, inside the marks, with nothing set
// beyond them.
void MarkPackedContour(PackedMarks& marks, int32_t width, int32_t height);

// The rows' words are taken in blocks of this many: block b is the words
// from b x kContourBlockWords on. A mask of blocks has bit b for block b,
// and bit 63 for every block from the 63rd on (a row of the packed marks
// has 32 blocks at most).
constexpr std::size_t kContourBlockWords = 2 * kWordBlock;

inline uint64_t ContourBlockBit(std::size_t block) {
  return uint64_t{1} << std::min<std::size_t>(block, 63);
}

// The contour cells of one row of `words` words, from the row and its two
// neighbours as drawn (0 before row 1 and after the last; no bit set from
// the width on): a drawn cell unless all eight neighbours are drawn.
// `contour` is none of the three rows. The blocks in `kept` (of the first
// 63) are left as they are: the caller knows they hold this row's contour already (that of
// a row whose three rows are these in the block and the words either side
// of it). Returns the mask of the other blocks that hold a contour cell.
uint64_t PackedContourRow(const uint64_t* above, const uint64_t* row, const uint64_t* below,
                          uint64_t* contour, std::size_t words, uint64_t kept = 0);

}  // namespace pixtrace
