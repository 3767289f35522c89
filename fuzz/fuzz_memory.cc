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
  for (auto version : {pixtrace::CgroupVersion::unified, pixtrace::CgroupVersion::memoryController})
    if (auto room = pixtrace::CgroupRoom(read, version); room && !(*room >= 0)) std::abort();
  return 0;
}
