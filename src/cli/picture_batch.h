#pragma once

#include "cli/options.h"
#include "os/platform.h"

namespace pixtrace {

// A command line whose scripts cannot all be written as named (a script
// that is one of the pictures, two pictures that give the same script) is
// a usage error, before anything is written. Other lines pass unchanged.
CommandLine RefuseScriptNameClash(Platform& platform, CommandLine line);

// Each picture of `line` converted to the script named after it, in the
// order given, one summary line each; a failing picture is named by its
// own message and the others are still converted. Returns 1 when any
// picture failed, else 0.
int RunConversions(Platform& platform, const CommandLine& line);

}  // namespace pixtrace
