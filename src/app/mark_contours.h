#pragma once

#include "app/whole_image_marks.h"
#include "model/run_state.h"

namespace pixtrace {

// Turns the whole-image marks into contour marks in place and then writes
// the contour circles.
void MarkContours(RunState& state, WholeImageMarks& marks);

}  // namespace pixtrace
