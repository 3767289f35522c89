#include "os/memory_limits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace pixtrace {

namespace {

// The leading decimal count of a text ("1234\n"), or nullopt for "max" and
// anything else without digits.
std::optional<double> ParseCount(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  double value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::string_view::size_type start = 0;
  for (;;) {
    std::string_view::size_type end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Mount points in mountinfo write blanks and the like as "\040".
std::string Unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char* d = field.data() + i + 1;
      if (d[0] >= '0' && d[0] <= '7' && d[1] >= '0' && d[1] <= '7' && d[2] >= '0' && d[2] <= '7') {
        out.push_back(static_cast<char>((d[0] - '0') * 64 + (d[1] - '0') * 8 + (d[2] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

bool ListHas(std::string_view list, std::string_view item) {
  for (std::string_view part : Split(list, ','))
    if (part == item) return true;
  return false;
}

struct CgroupMount {
  std::string root;
  std::string mountPoint;
};

// The mount of the unified hierarchy or of the memory controller, from
// /proc/self/mountinfo: "id parent dev root mount-point options ... - type
// source super-options".
std::optional<CgroupMount> FindCgroupMount(std::string_view mountinfo, CgroupVersion version) {
  for (std::string_view line : Split(mountinfo, '\n')) {
    std::vector<std::string_view> fields = Split(line, ' ');
    auto dash = std::find(fields.begin(), fields.end(), "-");
    if (dash == fields.end() || fields.size() < 5 || fields.end() - dash < 4) continue;
    std::string_view type = dash[1];
    std::string_view superOptions = dash[3];
    bool match = version == CgroupVersion::unified
                     ? type == "cgroup2"
                     : type == "cgroup" && ListHas(superOptions, "memory");
    if (match) return CgroupMount{Unescape(fields[3]), Unescape(fields[4])};
  }
  return std::nullopt;
}

// This process's group in that hierarchy, from /proc/self/cgroup:
// "id:controllers:path", "0::path" for the unified one.
std::optional<std::string> OwnCgroupPath(std::string_view cgroups, CgroupVersion version) {
  for (std::string_view line : Split(cgroups, '\n')) {
    std::string_view::size_type first = line.find(':');
    if (first == std::string_view::npos) continue;
    std::string_view::size_type second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    std::string_view id = line.substr(0, first);
    std::string_view controllers = line.substr(first + 1, second - first - 1);
    bool match = version == CgroupVersion::unified ? id == "0" && controllers.empty()
                                                   : ListHas(controllers, "memory");
    if (match) return std::string(line.substr(second + 1));
  }
  return std::nullopt;
}

// The room under the limit of one group's folder, if it has both files.
std::optional<double> FolderRoom(const ReadTextFile& read, const std::string& folder,
                                 CgroupVersion version) {
  const bool unified = version == CgroupVersion::unified;
  auto limit = read(folder + (unified ? "/memory.max" : "/memory.limit_in_bytes"));
  auto usage = read(folder + (unified ? "/memory.current" : "/memory.usage_in_bytes"));
  if (!limit || !usage) return std::nullopt;
  auto limitValue = ParseCount(*limit);
  auto usageValue = ParseCount(*usage);
  if (!limitValue || !usageValue) return std::nullopt;
  return std::max(0.0, *limitValue - *usageValue);
}

// CgroupRoom with the texts of /proc/self/mountinfo and /proc/self/cgroup
// read already.
std::optional<double> CgroupRoomOf(const ReadTextFile& read, std::string_view mountinfo,
                                   std::string_view cgroups, CgroupVersion version) {
  auto mount = FindCgroupMount(mountinfo, version);
  auto path = OwnCgroupPath(cgroups, version);
  if (!mount || !path) return std::nullopt;
  // Inside a container the mount's root is the container's own group.
  std::string relative = *path;
  if (mount->root != "/" && relative.compare(0, mount->root.size(), mount->root) == 0)
    relative = relative.substr(mount->root.size());
  std::string folder = mount->mountPoint + relative;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // From the own group up to the mount point.
  std::optional<double> room;
  for (;;) {
    if (auto left = FolderRoom(read, folder, version)) room = room ? std::min(*room, *left) : *left;
    if (folder.size() <= mount->mountPoint.size()) break;
    std::string::size_type slash = folder.rfind('/');
    if (slash == std::string::npos || slash < mount->mountPoint.size()) break;
    folder.resize(slash);
  }
  return room;
}

}  // namespace

std::optional<double> KibField(std::string_view text, std::string_view name) {
  std::string key = std::string(name) + ":";
  std::string_view::size_type at = 0;
  while ((at = text.find(key, at)) != std::string_view::npos) {
    if (at == 0 || text[at - 1] == '\n') {
      std::string_view::size_type end = text.find('\n', at);
      std::string_view value = text.substr(at + key.size());
      if (end != std::string_view::npos) value = value.substr(0, end - at - key.size());
      auto count = ParseCount(value);
      if (count) return *count * 1024;
      return std::nullopt;
    }
    at += key.size();
  }
  return std::nullopt;
}

std::optional<double> CgroupRoom(const ReadTextFile& read, CgroupVersion version) {
  auto mountinfo = read("/proc/self/mountinfo");
  auto cgroups = read("/proc/self/cgroup");
  if (!mountinfo || !cgroups) return std::nullopt;
  return CgroupRoomOf(read, *mountinfo, *cgroups, version);
}

double FreeMemoryFrom(const ReadTextFile& read, const ProcessLimits& limits) {
  return FreeMemoryFor(read, limits, -std::numeric_limits<double>::infinity());
}

double FreeMemoryFor(const ReadTextFile& read, const ProcessLimits& limits, double bytes) {
  double best = std::numeric_limits<double>::infinity();
  auto consider = [&best](double room) { best = std::min(best, std::max(0.0, room)); };
  // The figure only falls as more is read: once it no longer lets `bytes`
  // fit (compared as the decision compares, in single precision), the true
  // one cannot either.
  auto decided = [&best, bytes] {
    return std::isfinite(best) && static_cast<double>(static_cast<float>(best)) <= bytes;
  };

  // A process limit is at least the room it leaves; no file is read for it.
  for (const std::optional<double>& limit : {limits.addressSpace, limits.data})
    if (limit) consider(*limit);
  if (decided()) return best;

  auto meminfo = read("/proc/meminfo");
  std::optional<double> available = meminfo ? KibField(*meminfo, "MemAvailable") : std::nullopt;
  if (!available) available = limits.physicalFree;
  if (available) consider(*available);
  if (decided()) return best;

  if (limits.addressSpace || limits.data) {
    auto status = read("/proc/self/status");
    struct ProcessLimit {
      std::optional<double> limit;
      const char* usedField;
    };
    for (ProcessLimit process :
         {ProcessLimit{limits.addressSpace, "VmSize"}, ProcessLimit{limits.data, "VmData"}}) {
      if (!process.limit) continue;
      std::optional<double> used = status ? KibField(*status, process.usedField) : std::nullopt;
      consider(*process.limit - used.value_or(0));
    }
    if (decided()) return best;
  }

  auto mountinfo = read("/proc/self/mountinfo");
  auto cgroups = read("/proc/self/cgroup");
  if (mountinfo && cgroups) {
    for (CgroupVersion version : {CgroupVersion::unified, CgroupVersion::memoryController}) {
      if (auto room = CgroupRoomOf(read, *mountinfo, *cgroups, version)) consider(*room);
      if (decided()) return best;
    }
  }

  return std::isfinite(best) ? best : 0;
}

}  // namespace pixtrace
