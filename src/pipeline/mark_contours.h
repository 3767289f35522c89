#pragma once

#include "model/run_state.h"
#include "pipeline/whole_image_marks.h"

namespace pixtrace {

// Turns the whole-image marks into contour marks in place and then writes
// the contour circles.
void MarkContours(RunState& state, WholeImageMarks& marks);

}  // namespace pixtrace
