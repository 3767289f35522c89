/*
 * Runs the program on the POSIX platform and returns its exit status.
 */
#include "console/platform-posix.h"
#include "run/run_sequence.h"

int main() {
  auto platform = pixtrace::MakePosixPlatform();
  return pixtrace::RunProgram(*platform);
}
