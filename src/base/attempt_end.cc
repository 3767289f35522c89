/*
 * Runs one attempt and turns the exceptions that abandon it into a value the caller can examine.
 * An exception of another type passes through to the caller.
 */
#include "base/attempt_end.h"

#include <new>

#include "base/run_error.h"

namespace pixtrace {

std::optional<AttemptEnd> CatchAttemptEnd(const std::function<void()>& attempt) {
  try {
    attempt();
    return std::nullopt;
  } catch (const RunError& error) {
    return AttemptEnd{AttemptEnd::Kind::error, error.number, error.fault};
  } catch (const std::bad_alloc&) {
    return AttemptEnd{AttemptEnd::Kind::error, ErrorNumber::outOfMemory, Fault{}};
  } catch (const RunRefused& refused) {
    // A refusal carries no error number of its own; its facts travel in the fault.
    return AttemptEnd{AttemptEnd::Kind::refused, ErrorNumber::internalError, refused.refusal};
  } catch (const InputEnded&) {
    return AttemptEnd{AttemptEnd::Kind::inputEnded, ErrorNumber::internalError, Fault{}};
  }
}

}  // namespace pixtrace
