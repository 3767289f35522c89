#pragma once

#include <memory>

#include "os/platform.h"

namespace pixtrace {

// The real platform: standard streams, termios, POSIX files, the local clock
// and the memory limits of /proc, rlimits and the cgroup. Creating it installs
// the handlers that restore the terminal and remove an unfinished
// replacement's temporary on SIGINT, SIGTERM, SIGHUP and SIGQUIT (Ctrl-\ also
// works in raw mode), on SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
// SIGPROF and SIGXCPU, and at exit, and that hand the
// terminal back on Ctrl-Z and take it again when the program is continued.
// The terminal and the standard streams live here; files, the clock and the
// free memory in posix_files, posix_clock and posix_memory.
std::unique_ptr<Platform> MakePosixPlatform();

}  // namespace pixtrace
