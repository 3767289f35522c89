#pragma once

namespace pixtrace {

// Exit statuses of the command line's actions (the dialog always ends
// with kExitSuccess).
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a conversion that failed
inline constexpr int kExitUsage = 2;    // a command line that cannot be run

}  // namespace pixtrace
