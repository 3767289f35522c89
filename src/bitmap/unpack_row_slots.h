#pragma once

#include <cstdint>

namespace pixtrace {

struct RunState;

// UnpackRow by the plain slot-by-slot rule, whatever the depth. UnpackRow
// takes a faster road for 1 bit per pixel; the two must agree exactly.
void UnpackRowSlotBySlot(RunState& state, int32_t gridRow);

// Whether the rows split by the 1-bit rule: eight slots per byte with the
// stored 1-bit list in the working lists. The faster roads assume it.
bool UnpacksAsOneBit(const RunState& state);

}  // namespace pixtrace
