#pragma once

#include <cstdint>

#include "model/grid_road.h"
#include "os/platform.h"

namespace pixtrace {

struct RunState;


// The program: start-up tables, banner, pause, then attempts at the file
// prompt until one runs through or the run ends. Returns the exit status (0).
int RunProgram(Platform& platform, GridRoad road = GridRoad::packedWhereItFits);

// Three waits of one second each on the time-of-day clock.
void PauseAfterBanner(RunState& state);

// The expected bytes of a whole-image grid for the current geometry.
int64_t GridEstimate(int32_t rowPixels, int32_t height);

}  // namespace pixtrace
