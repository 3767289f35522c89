#pragma once

#include <functional>
#include <optional>

#include "base/error_number.h"
#include "base/fault.h"

namespace pixtrace {

// How an attempt at a picture ended early, whatever operation was running:
// a run-time error (its number and facts; no memory is error 7), a refusal
// of the header scan, or the end of standard input.
struct AttemptEnd {
  enum class Kind { error, refused, inputEnded };
  Kind kind = Kind::error;
  ErrorNumber number = ErrorNumber::internalError;
  Fault fault;
};

// Runs `attempt`; nothing when it runs through, else how it ended. The one
// place where both front ends catch what abandons an attempt.
std::optional<AttemptEnd> CatchAttemptEnd(const std::function<void()>& attempt);

}  // namespace pixtrace
