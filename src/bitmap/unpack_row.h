#pragma once

#include <cstdint>

namespace pixtrace {

struct RunState;

// Reads one stored row (bytesPerRow bytes) into grid row `gridRow`: a pixel of
// the filter value inside the width becomes 1, every other pixel 0 (a match
// beyond the width is left as it is), and every slot is counted.
void UnpackRow(RunState& state, int32_t gridRow);

}  // namespace pixtrace
