#pragma once

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

#include "os/platform.h"

namespace pixtrace {

// The file a path leads to through its symbolic links (the path itself
// where it is no link). A link that leads nowhere yet gives the path it
// names; a loop is left for the open to report. Nullopt where a link is
// one the kernel would not follow under fs.protected_symlinks=1, whatever
// the system's setting: one in a sticky folder that anyone may write, owned
// neither by the user nor by the folder's owner.
std::optional<std::string> LinkTarget(const std::string& path);

// A fresh temporary file beside `target` that Close moves over it. The
// temporary takes the permissions of `existing` (the target's status, or
// null when there is none yet: 0666 less the umask). Dropped without Close,
// or when Close fails, the temporary is removed and `target` stays as it was.
// The temporary is an unnamed file where the file system offers one
// (O_TMPFILE), named only when Close links it in; elsewhere, or when asked
// for, a named one from the start.
enum class TemporaryKind { unnamedWhereOffered, named };
std::unique_ptr<OutputFile> CreateReplacementFile(
    const std::string& target, const struct stat* existing, ErrorNumber& error,
    TemporaryKind kind = TemporaryKind::unnamedWhereOffered);

// For the signal handlers: removes the temporary of a replacement not yet
// finished. Only async-signal-safe calls.
void RemoveUnfinishedReplacement();

}  // namespace pixtrace
