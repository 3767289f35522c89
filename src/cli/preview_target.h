#pragma once

#include "cli/options.h"
#include "os/platform.h"

namespace pixtrace {

// A --preview over an existing file that is not a preview this program
// wrote (by the marks the program puts on its previews), or that cannot be
// read to tell, is a usage error naming the file, unless --force is given:
// the user's own picture is never replaced by a preview. Other lines pass
// unchanged.
CommandLine RefusePreviewOverOthersFile(Platform& platform, CommandLine line);

}  // namespace pixtrace
