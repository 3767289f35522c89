#pragma once

#include "pipeline/pixel_run.h"
#include "pipeline/whole_image_marks.h"

namespace pixtrace {

// The contour section of the whole-image marks, as the settings ask: the
// marks turned into contour marks in place and their circles written, or
// the outlines as wires, or (ContourStyle::none) nothing at all.
void MarkContours(PixelRun& run, WholeImageMarks& marks);

}  // namespace pixtrace
