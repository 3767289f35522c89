#pragma once

#include <cstdint>

#include "console/platform.h"

namespace pixtrace {

struct RunState;

// How whole-image mode keeps its marks: packed one bit per cell where the
// picture allows it, else in the byte grid; or always in the byte grid (for
// tests that compare the two).
enum class GridRoad { packedWhereItFits, bytesOnly };

// The program: start-up tables, banner, pause, then attempts at the file
// prompt until one runs through or the run ends. Returns the exit status (0).
int RunProgram(Platform& platform, GridRoad road = GridRoad::packedWhereItFits);

// Three waits of one second each on the time-of-day clock.
void PauseAfterBanner(RunState& state);

// The expected bytes of a whole-image grid for the current geometry.
int64_t GridEstimate(int32_t rowPixels, int32_t height);

}  // namespace pixtrace
