#pragma once

// The number of the run-time error an action raises, or nothing when it
// raises none, and how a test failure shows an error number.

#include <functional>
#include <optional>
#include <ostream>

#include "base/message_table.h"
#include "base/run_error.h"

namespace pixtrace {

// GoogleTest finds this beside the enum: a failing comparison reads
// "53 (File not found)" rather than the enum's bytes.
inline void PrintTo(ErrorNumber number, std::ostream* out) {
  *out << static_cast<int>(number) << " (" << MessageText(number) << ")";
}

}  // namespace pixtrace

namespace pixtrace::test {

inline std::optional<ErrorNumber> ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.number;
  }
  return std::nullopt;
}

}  // namespace pixtrace::test
