#pragma once

#include "base/error_number.h"
#include "base/fault.h"

// The three ways a run leaves the operation that is running. They are
// exceptions so that an error abandons the operation however deep it is; the
// run sequence catches them in one place.

namespace pixtrace {

// A run-time error with its number (see the message table) and, where the
// place that raised it knows them, the facts behind it.
struct RunError {
  ErrorNumber number;
  Fault fault{};
};

// The header scan refused the file (not a bitmap, too large, too many
// colours, a compression it cannot read): the run ends with the front end's
// words for `refusal`; both files are closed and the dialog ends with
// status 0.
struct RunRefused {
  Fault refusal;
};

// Standard input ended while a key or a line was wanted.
struct InputEnded {};

[[noreturn]] inline void RaiseError(ErrorNumber number) { throw RunError{number}; }
[[noreturn]] inline void RaiseError(ErrorNumber number, Fault fault) {
  throw RunError{number, fault};
}

}  // namespace pixtrace
