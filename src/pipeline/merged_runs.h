#pragma once

#include "pipeline/pixel_run.h"
#include "pipeline/row_range.h"
#include "pipeline/whole_image_marks.h"

namespace pixtrace {

// The merged rows for RunRows: in whole-image mode on the run's byte grid
// behind `marks` (the contour follows from the same marks), line by line
// (null `marks`) on its one-row grid. Only the RECT lines differ from the
// rows without merging.
void MergeRows(PixelRun& run, RowSource& rows, RowRange range, WholeImageMarks* marks);

}  // namespace pixtrace
