#pragma once

#include "cli/options.h"
#include "model/grid_road.h"
#include "os/platform.h"
#include "preview/drawn_script.h"

namespace pixtrace {

// One conversion without questions, by the command line's settings.
// Returns the exit status. Where `drawn` is given, the script is drawn
// into it as it is written, on the cells of the picture. `road` is for the
// tests that compare the packed roads with the byte grid.
int RunConversion(Platform& platform, const CommandLine& line, DrawnScript* drawn = nullptr,
                  GridRoad road = GridRoad::packedWhereItFits);

}  // namespace pixtrace
