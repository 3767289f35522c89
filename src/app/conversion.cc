/*
 * Answers a conversion by options with one diagnostic that names the picture, and returns the
 * failure status.
 */
#include "app/conversion.h"

#include "app/exit_status.h"

namespace pixtrace {

int RunConversion(Platform& platform, const CommandLine& line) {
  platform.WriteDiagnostic("pixtrace: " + line.bitmapPath +
                           ": conversion by options is not available in this build\n");
  return kExitFailure;
}

}  // namespace pixtrace
