#pragma once

#include <cstdint>

#include "io/files.h"
#include "model/packed_marks.h"
#include "model/run_settings.h"

namespace pixtrace {

// WriteContourCircles on packed contour marks (rows 1..height, columns
// 0..width-1): the same lines, column by column and row by row. The marks
// are read in bands of 64 columns whose 64 x 64 blocks are transposed, so
// that each column's rows lie in a few words.
void WritePackedCircles(ScriptFile& out, const PackedMarks& marks, int32_t width, int32_t height,
                        const RunSettings& settings);

}  // namespace pixtrace
