#pragma once

#include "base/error_number.h"

namespace pixtrace {

// The program's error number for a failed file operation with `err` (an
// errno value). `folderExists` tells whether the path's parent folder
// exists, which splits ENOENT into "File not found" and "Path not Found".
// It keeps `err` as this thread's LastMappedErrno.
ErrorNumber ErrorNumberForErrno(int err, bool folderExists);

// The errno of the last failure mapped on this thread; 0 before any.
int LastMappedErrno();

}  // namespace pixtrace
