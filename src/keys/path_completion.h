#pragma once

#include <string>
#include <vector>

#include "os/platform.h"

namespace pixtrace {

// What Tab can do for a path typed so far.
struct PathCompletion {
  std::string added;                    // the characters that complete it as far as it is unique
  std::vector<std::string> candidates;  // the names that fit, folders with "/", sorted
};

// Completes the last name of `typed` (code page 850, as typed at the
// terminal) from the entries of its folder, as a shell does. Names
// beginning with "." are offered only when the typed name does.
PathCompletion CompletePath(Platform& platform, const std::string& typed);

}  // namespace pixtrace
