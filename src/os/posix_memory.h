#pragma once

// The free-memory figure of the real platform.

namespace pixtrace::posix {

// As Platform::FreeMemory: the rules of memory_limits.h applied to this
// system's files, resource limits and free pages.
double FreeMemory();
// As Platform::FreeMemoryFor.
double FreeMemoryFor(double bytes);

}  // namespace pixtrace::posix
