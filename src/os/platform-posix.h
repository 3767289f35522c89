#pragma once

#include <memory>

#include "base/error_number.h"
#include "os/platform.h"

namespace pixtrace {

// The real platform: standard streams, termios, POSIX files, the local clock
// and the memory limits of /proc, rlimits and the cgroup. Creating it installs
// the handlers that restore the terminal on SIGINT, SIGTERM, SIGHUP and
// SIGQUIT (Ctrl-\ also works in raw mode) and at exit, and that hand the
// terminal back on Ctrl-Z and take it again when the program is continued.
std::unique_ptr<Platform> MakePosixPlatform();

// The program's error number for a failed file operation with `err` (an
// errno value). `folderExists` tells whether the path's parent folder
// exists, which splits ENOENT into "File not found" and "Path not Found".
ErrorNumber ErrorNumberForErrno(int err, bool folderExists);

}  // namespace pixtrace
