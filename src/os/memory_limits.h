#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The free-memory figure from the system's own texts: /proc/meminfo,
// /proc/self/status, /proc/self/mountinfo, /proc/self/cgroup and the memory
// files of the control groups. Files come in through a reader, so the rules
// are tested on fixture folders that stand in for the root of the system.

namespace pixtrace {

// The text of the file at an absolute path, or nullopt when it cannot be read.
using ReadTextFile = std::function<std::optional<std::string>(const std::string& path)>;

// A "Name:   1234 kB" field of /proc/meminfo or /proc/self/status, in bytes.
std::optional<double> KibField(std::string_view text, std::string_view name);

// The two kinds of control group hierarchy.
enum class CgroupVersion {
  unified,           // version 2: memory.max and memory.current
  memoryController,  // version 1: memory.limit_in_bytes and memory.usage_in_bytes
};

// The room left under the memory limits of this process's control group and
// of every group above it, the smallest of them ("max" is no limit); nullopt
// when no group of that version has a limit to read.
std::optional<double> CgroupRoom(const ReadTextFile& read, CgroupVersion version);

// The limits the platform reads through system calls rather than files.
struct ProcessLimits {
  std::optional<double> physicalFree;  // bytes; taken when meminfo has no MemAvailable
  std::optional<double> addressSpace;  // RLIMIT_AS soft limit in bytes; nullopt: none
  std::optional<double> data;          // RLIMIT_DATA soft limit in bytes; nullopt: none
};

// The bytes the program could still allocate for one large table: the
// smallest of MemAvailable, each process limit less what the process uses
// of it (VmSize, VmData), and the control groups' rooms. Never below 0, and
// 0 when nothing at all is known.
double FreeMemoryFrom(const ReadTextFile& read, const ProcessLimits& limits);

// FreeMemoryFrom as far as the question "do `bytes` fit below it" (asked
// in single precision, as the memory mode is chosen) needs it: the cheapest
// figures first, and no further file read once the smallest room so far
// leaves no place for `bytes`. The answer to the question is always
// FreeMemoryFrom's, and so is the figure wherever `bytes` fit.
double FreeMemoryFor(const ReadTextFile& read, const ProcessLimits& limits, double bytes);

}  // namespace pixtrace
