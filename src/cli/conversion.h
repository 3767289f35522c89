#pragma once

#include "cli/options.h"
#include "os/platform.h"
#include "preview/drawn_script.h"

namespace pixtrace {

// One conversion without questions, by the command line's settings.
// Returns the exit status. Where `drawn` is given, the script is drawn
// into it as it is written, on the cells of the picture.
int RunConversion(Platform& platform, const CommandLine& line, DrawnScript* drawn = nullptr);

}  // namespace pixtrace
