/*
 * Gathers the process's limits and free pages afresh on each call and passes them, with
 * ReadSmallFile as the reader, to the shared calculation.
 */
#include "os/posix_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <optional>

#include "os/memory_limits.h"
#include "os/posix_files.h"

namespace pixtrace::posix {

namespace {

// A resource's soft limit in bytes, or nullopt when there is none.
std::optional<double> SoftLimit(int resource) {
  struct rlimit value {};
  // A failed query counts as no limit.
  if (getrlimit(resource, &value) != 0 || value.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<double>(value.rlim_cur);
}

ProcessLimits LimitsOfThisProcess() {
  ProcessLimits limits;
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for an unknown figure, and physicalFree then keeps its default. The product
  // is formed in double, so it cannot overflow a long.
  if (pages > 0 && pageSize > 0) limits.physicalFree = static_cast<double>(pages) * pageSize;
  limits.addressSpace = SoftLimit(RLIMIT_AS);
  limits.data = SoftLimit(RLIMIT_DATA);
  return limits;
}

}  // namespace

double FreeMemory() { return FreeMemoryFrom(ReadSmallFile, LimitsOfThisProcess()); }

double FreeMemoryFor(double bytes) {
  // Three arguments select another overload, so this does not call itself.
  return FreeMemoryFor(ReadSmallFile, LimitsOfThisProcess(), bytes);
}

}  // namespace pixtrace::posix
