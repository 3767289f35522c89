#pragma once

namespace pixtrace {

struct RunState;

// The layer-199 lines and one CIRCLE per contour cell, column by column.
void WriteContourCircles(RunState& state);

}  // namespace pixtrace
