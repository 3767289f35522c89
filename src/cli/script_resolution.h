#pragma once

#include <optional>
#include <string>

#include "cli/options.h"

namespace pixtrace {

// Why the script cannot draw the pixels the command line asks for, or
// nothing: a pixel smaller than the script's resolution, one millionth of
// its unit (six decimals), would give neighbouring pixels the same
// coordinates. The text says so and what to give instead.
std::optional<std::string> PixelBelowScriptResolution(const CommandLine& line);

}  // namespace pixtrace
