#pragma once

#include <cstdint>
#include <vector>

#include "script/rect_lines.h"

namespace pixtrace {

// WriteRowRects on a row of packed marks (column c at bit c % 64 of word
// c / 64; the words of columns 0 .. width - 1 are read, and what they hold
// from column `width` on is not a run): the same RECT lines, the runs found
// a word at a time.
void WritePackedRowRects(RectLines& lines, const uint64_t* marks, int32_t width, int32_t rowNumber);
// The same lines, and the runs they draw appended to `edges`: each run's
// first column and the column after it, left to right.
void WritePackedRowRects(RectLines& lines, const uint64_t* marks, int32_t width, int32_t rowNumber,
                         std::vector<int32_t>& edges);

}  // namespace pixtrace
