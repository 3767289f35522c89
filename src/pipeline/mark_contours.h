#pragma once

#include "pipeline/pixel_run.h"
#include "pipeline/whole_image_marks.h"

namespace pixtrace {

// Turns the whole-image marks into contour marks in place and then writes
// the contour circles.
void MarkContours(PixelRun& run, WholeImageMarks& marks);

}  // namespace pixtrace
