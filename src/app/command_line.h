#pragma once

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "os/platform.h"

namespace pixtrace {

// The program's entry. Without arguments it is the dialog; with them it
// does what the command line says (help, version, one conversion) and
// returns the exit status.
int RunCommandLine(Platform& platform, const std::vector<std::string>& arguments);

}  // namespace pixtrace
