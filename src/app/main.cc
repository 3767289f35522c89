/*
 * Hands the arguments after the program name to RunCommandLine on a POSIX platform and returns its
 * result as the exit status.
 */
#include "app/command_line.h"
#include "os/platform-posix.h"

int main(int argc, char** argv) {
  auto platform = pixtrace::MakePosixPlatform();
  return pixtrace::RunCommandLine(*platform, {argv + 1, argv + argc});
}
