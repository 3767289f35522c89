#pragma once

#include <cstdint>

#include "model/grid_road.h"
#include "os/platform.h"
#include "pipeline/pixel_phase.h"

namespace pixtrace {

struct RunState;

// The program: start-up tables, banner, pause, then attempts at the file
// prompt until one runs through or the run ends. Returns the exit status (0).
int RunProgram(Platform& platform, GridRoad road = GridRoad::packedWhereItFits);

// Three waits of one second each on the time-of-day clock.
void PauseAfterBanner(RunState& state);

}  // namespace pixtrace
