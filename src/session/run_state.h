#pragma once

#include "keys/keyboard.h"
#include "os/platform.h"
#include "pipeline/run_records.h"
#include "text/console.h"

namespace pixtrace {

// Everything one run of the dialog shares, alive from start to end: the
// run's records, the console and the keyboard. The operations read and
// write it in place; a return to the file prompt resets nothing.
struct RunState : RunRecords {
  explicit RunState(Platform& platformIn)
      : RunRecords(platformIn), console(platformIn), keyboard(platformIn, console) {}

  Console console;
  Keyboard keyboard;
};

}  // namespace pixtrace
