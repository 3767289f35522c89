#pragma once

#include <cstddef>
#include <cstdint>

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

// The contour cells of one row of `words` words, from the row and its two
// neighbours as drawn (0 before row 1 and after the last; no bit set from
// the width on): a drawn cell unless all eight neighbours are drawn.
// `contour` is none of the three rows.
void PackedContourRow(const uint64_t* above, const uint64_t* row, const uint64_t* below,
                      uint64_t* contour, std::size_t words);

}  // namespace pixtrace
