#pragma once

namespace pixtrace {

struct RunState;

// Every stored row into grid row 0 and its rectangles, with a row counter on
// the console.
void RunLineByLine(RunState& state);

}  // namespace pixtrace
