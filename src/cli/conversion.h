#pragma once

#include "cli/options.h"
#include "os/platform.h"

namespace pixtrace {

// One conversion without questions, by the command line's settings.
// Returns the exit status.
int RunConversion(Platform& platform, const CommandLine& line);

}  // namespace pixtrace
