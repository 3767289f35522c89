#pragma once

namespace pixtrace {

struct RunState;

// The script's opening lines (seven, or eight for layers above 99).
void WritePreamble(RunState& state);
// The script's two closing lines.
void WriteClosing(RunState& state);

}  // namespace pixtrace
