#pragma once

#include <optional>
#include <string>
#include <vector>

#include "os/platform.h"

namespace pixtrace {

// The script named after a picture, beside it: the picture's name with its
// last extension replaced by ".scr" ("art/logo.png" gives "art/logo.scr",
// "logo" gives "logo.scr"). A hidden file's leading dot is no extension.
std::string ScriptPathFor(const std::string& picture);

// Why the scripts named after `pictures` cannot all be written, or nothing:
// a script that is one of the pictures, or two pictures that give the same
// script (by the same path, spelt differently, or as the same file). One
// line, without "pixtrace: ".
std::optional<std::string> ScriptNameClash(Platform& platform,
                                           const std::vector<std::string>& pictures);

}  // namespace pixtrace
