#include "os/thread_count.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <thread>

namespace pixtrace {

int ThreadsForIdleCores(int cores, std::string_view loadavg) {
  cores = std::max(cores, 1);
  // The fourth field, up to its slash.
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    at = loadavg.find(' ', at);
    if (at == std::string_view::npos) return cores;
    at = loadavg.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return cores;
  }
  const std::size_t slash = loadavg.find('/', at);
  if (slash == std::string_view::npos) return cores;
  long runnable = 0;
  const char* begin = loadavg.data() + at;
  const char* end = loadavg.data() + slash;
  const auto [parsed, error] = std::from_chars(begin, end, runnable);
  if (error != std::errc() || parsed != end || runnable < 1) return cores;
  const long busy = runnable - 1;  // this thread is runnable too
  return static_cast<int>(std::clamp<long>(cores - busy, 1, cores));
}

namespace posix {

int ThreadCount() {
  // Each thread reserves address space (its stack, a malloc arena) that a
  // process under an address space or data limit may need for its tables:
  // such a process keeps one thread, so the limit gives what it gave.
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit {};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return 1;
  }
  cpu_set_t set;
  int cores = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  char text[128] = {};
  ssize_t size = 0;
  const int file = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (file >= 0) {
    size = read(file, text, sizeof text - 1);
    close(file);
  }
  return ThreadsForIdleCores(cores,
                             std::string_view(text, size > 0 ? static_cast<std::size_t>(size) : 0));
}

}  // namespace posix

}  // namespace pixtrace
