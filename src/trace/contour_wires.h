#pragma once

#include <cstdint>

#include "io/files.h"
#include "model/mark_grid.h"
#include "model/packed_marks.h"
#include "model/run_settings.h"

namespace pixtrace {

// The contour section as wires: the layer-199 lines the circles have too
// (the layer named Contour, shown alone, current, width 0), then one closed
// WIRE path per outline of the drawn cells (TraceOutlines), scaled by the
// settings. The marks are only read: the drawn cells themselves, not
// contour marks.
void WriteContourWires(ScriptFile& out, const MarkGrid& grid, int32_t width, int32_t height,
                       const RunSettings& settings);
void WriteContourWires(ScriptFile& out, const PackedMarks& marks, int32_t width, int32_t height,
                       const RunSettings& settings);

}  // namespace pixtrace
