#pragma once

#include "base/error_number.h"

namespace pixtrace {

struct RunState;

enum class Recovery {
  filePrompt,  // a file error: the run continues at the file prompt
  endRun,      // any other error: the run ends
};

// Shows the message of `errorNumber` with the path, closes both files and
// says how the run goes on.
Recovery RecoverFromError(RunState& state, ErrorNumber errorNumber);

}  // namespace pixtrace
