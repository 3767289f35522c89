#pragma once

#include "base/error_number.h"

// The three ways a run leaves the operation that is running. They are
// exceptions so that an error abandons the operation however deep it is; the
// run sequence catches them in one place.

namespace pixtrace {

// A run-time error with its number (see the message table).
struct RunError {
  ErrorNumber number;
};

// The run ends here after a message of its own (a file that is not a usable
// bitmap); both files are closed and the program ends with status 0.
struct RunEnded {};

// Standard input ended while a key or a line was wanted.
struct InputEnded {};

[[noreturn]] inline void RaiseError(ErrorNumber number) { throw RunError{number}; }

}  // namespace pixtrace
