#pragma once

#include "os/platform.h"

namespace pixtrace {

// What the user's terminal settings allow. TERM unset or "dumb": no escape
// sequence of any kind. NO_COLOR set to a non-empty value: no colour or
// attribute sequence (cursor moves still).
bool TerminalTakesEscapes(Platform& platform);
bool TerminalTakesColours(Platform& platform);

}  // namespace pixtrace
