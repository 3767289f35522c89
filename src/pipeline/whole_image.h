#pragma once

#include "pipeline/pixel_run.h"
#include "pipeline/row_range.h"
#include "pipeline/whole_image_marks.h"

namespace pixtrace {

// Whole-image mode's rows for RunRows: each stored row into its own row of
// `marks`, its rectangles written at once.
void WholeImageRows(PixelRun& run, RowSource& rows, RowRange range, WholeImageMarks& marks);

}  // namespace pixtrace
