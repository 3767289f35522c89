// Fuzzes the free-memory rules on made-up system files: the bytes, split at
// NUL bytes, are mountinfo, the process's cgroup list, meminfo, status, and
// then pairs of a path and the text of the file there.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "os/memory_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::map<std::string, std::string> files;
  const char* fixedPaths[] = {"/proc/self/mountinfo", "/proc/self/cgroup", "/proc/meminfo",
                              "/proc/self/status"};
  std::size_t next = 0;
  for (const char* path : fixedPaths)
    if (next < pieces.size()) files[path] = pieces[next++];
  for (; next + 1 < pieces.size(); next += 2) files[pieces[next]] = pieces[next + 1];

  pixtrace::ReadTextFile read = [&files](const std::string& path) -> std::optional<std::string> {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
  pixtrace::ProcessLimits limits{1e9, 2e9, std::nullopt};
  double free = pixtrace::FreeMemoryFrom(read, limits);
  // Never below 0, never above the address-space limit (usage counts are
  // never negative).
  if (!std::isfinite(free) || free < 0 || free > 2e9) std::abort();
  // Asked whether so many bytes fit, the shortened reading answers alike
  // and gives the whole figure where they fit: around the figure, and at a
  // few sizes decided by the first files read.
  for (double bytes :
       {free, std::nextafter(free, 0.0), std::nextafter(free, 3e9),
        static_cast<double>(static_cast<float>(free)), free - 1, free + 1, 0.0, 5e8, 1.5e9, 1e12}) {
    const double figure = pixtrace::FreeMemoryFor(read, limits, bytes);
    const bool fits = bytes < static_cast<double>(static_cast<float>(free));
    if ((bytes < static_cast<double>(static_cast<float>(figure))) != fits) std::abort();
    if (fits && figure != free) std::abort();
  }
  for (auto version : {pixtrace::CgroupVersion::unified, pixtrace::CgroupVersion::memoryController})
    if (auto room = pixtrace::CgroupRoom(read, version); room && !(*room >= 0)) std::abort();
  return 0;
}
