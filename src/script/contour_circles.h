#pragma once

#include <cstdint>

#include "io/files.h"
#include "model/mark_grid.h"
#include "model/run_settings.h"

namespace pixtrace {

// The layer-199 lines and one CIRCLE per contour cell of the grid's rows
// 1..height and columns 0..width-1, column by column, scaled by the settings.
void WriteContourCircles(ScriptFile& out, const MarkGrid& grid, int32_t width, int32_t height,
                         const RunSettings& settings);

}  // namespace pixtrace
