#pragma once

#include <cstdint>
#include <span>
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
// The lines of a row whose runs are known: `edges` as the call above gives
// them. The same lines as WritePackedRowRects on the row those runs are
// of.
void WriteRowRectsOfEdges(RectLines& lines, std::span<const int32_t> edges, int32_t rowNumber);

}  // namespace pixtrace
