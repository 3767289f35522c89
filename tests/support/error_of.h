#pragma once

// The number of the run-time error an action raises, or 0 when it raises
// none.

#include <functional>

#include "base/run_error.h"

namespace pixtrace::testing {

inline int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.number;
  }
  return 0;
}

}  // namespace pixtrace::testing
