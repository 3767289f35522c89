#pragma once

#include <cstdint>

namespace pixtrace {

struct RunState;

// UnpackRow by the plain slot-by-slot rule, whatever the depth. UnpackRow
// takes a faster road for 1 bit per pixel; the two must agree exactly.
void UnpackRowSlotBySlot(RunState& state, int32_t gridRow);

}  // namespace pixtrace
