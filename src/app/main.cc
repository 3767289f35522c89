#include "os/platform-posix.h"
#include "app/run_sequence.h"

int main() {
  auto platform = pixtrace::MakePosixPlatform();
  return pixtrace::RunProgram(*platform);
}
