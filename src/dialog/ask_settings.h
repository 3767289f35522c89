#pragma once

namespace pixtrace {

struct RunState;

// The settings dialog: shows the picture, asks for resolution or scale
// factors and grid unit, the layer and the colour filter, and leaves the
// answers in RunSettings and UnitNames.
void AskSettings(RunState& state);

}  // namespace pixtrace
