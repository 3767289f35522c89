#pragma once

#include "pipeline/pixel_run.h"
#include "pipeline/whole_image_marks.h"

namespace pixtrace {

// Every stored row of the picture, row 1 (the first stored) first, read,
// counted and turned into RECT lines: into its own row of `marks` in
// whole-image mode, then "WINDOW FIT;"; into grid row 0 of the run's byte
// grid when `marks` is null (line by line, with a row counter on the
// console). With `merge` the runs of consecutive rows become one rectangle
// (MergedRects); the same rows are read, counted and traced.
void RunRows(PixelRun& run, WholeImageMarks* marks, bool merge = false);

}  // namespace pixtrace
