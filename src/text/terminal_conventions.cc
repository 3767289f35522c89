/*
 * Decides from TERM and NO_COLOR what a terminal may be sent; colours must pass the escape check
 * too, so "dumb" stops both.
 */
#include "text/terminal_conventions.h"

namespace pixtrace {

bool TerminalTakesEscapes(Platform& platform) {
  auto term = platform.EnvironmentValue("TERM");
  return term && !term->empty() && *term != "dumb";
}

bool TerminalTakesColours(Platform& platform) {
  auto noColor = platform.EnvironmentValue("NO_COLOR");
  return TerminalTakesEscapes(platform) && !(noColor && !noColor->empty());
}

}  // namespace pixtrace
