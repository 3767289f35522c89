#pragma once

#include "pipeline/pixel_run.h"
#include "pipeline/row_range.h"

namespace pixtrace {

// Line-by-line mode's rows for RunRows: every stored row into grid row 0
// (a 1-bit picture's into a packed row, where the run's road allows it)
// and its rectangles, with a row counter on the console.
void LineByLineRows(PixelRun& run, RowSource& rows, RowRange range);

}  // namespace pixtrace
