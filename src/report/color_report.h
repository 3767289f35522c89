#pragma once

namespace pixtrace {

struct RunState;

// The filter line, the table of colour counts, the legend and the closing
// hints.
void ShowColorReport(RunState& state);

}  // namespace pixtrace
