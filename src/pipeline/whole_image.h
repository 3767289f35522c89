#pragma once

#include "model/run_state.h"
#include "pipeline/whole_image_marks.h"

namespace pixtrace {

// Every stored row into its own row of `marks`, its rectangles written at
// once; then "WINDOW FIT;".
void RunWholeImage(RunState& state, WholeImageMarks& marks);

}  // namespace pixtrace
