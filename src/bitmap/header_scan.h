#pragma once

namespace pixtrace {

struct RunState;

// Reads the header of the freshly opened bitmap byte by byte, builds the
// geometry, runs the settings dialog and SelectSlotLists right after the
// bits-per-pixel byte, and returns with the file at the first pixel byte.
// A file it cannot use ends the run with its own message (RunEnded).
void ScanHeader(RunState& state);

// The exit for more than 8 bits per pixel; never returns.
[[noreturn]] void RejectTooManyColors(RunState& state);

}  // namespace pixtrace
