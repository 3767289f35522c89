#pragma once

namespace pixtrace {

struct RunState;

// Every stored row into its own grid row, its rectangles written at once;
// then "WINDOW FIT;".
void RunWholeImage(RunState& state);

}  // namespace pixtrace
