#pragma once

#include "model/packed_marks.h"

namespace pixtrace {

struct RunState;

// WriteContourCircles on packed contour marks: the same lines, column by
// column and row by row. The marks are read in bands of 64 columns whose
// 64 x 64 blocks are transposed, so that each column's rows lie in a few
// words.
void WritePackedCircles(RunState& state, const PackedMarks& marks);

}  // namespace pixtrace
