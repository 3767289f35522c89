#pragma once

#include <string_view>

namespace pixtrace {

// The threads a picture's work runs on: the cores this process may use,
// less those that other work keeps busy right now, at least one. The busy
// ones are read from the text of /proc/loadavg ("0.20 0.15 0.10 R/T PID"),
// whose R counts the runnable threads, this one among them; a text that
// cannot be read leaves every core. On a machine shared with other work,
// more threads than idle cores only take time from the thread that writes
// the script.
int ThreadsForIdleCores(int cores, std::string_view loadavg);

namespace posix {
// ThreadsForIdleCores of the cores this process may run on
// (sched_getaffinity, else those the system says it has) and /proc/loadavg;
// one under an address space or data limit (ulimit -v, -d).
int ThreadCount();
}  // namespace posix

}  // namespace pixtrace
