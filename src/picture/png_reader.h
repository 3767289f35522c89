#pragma once

#include <memory>
#include <string>

#include "os/platform.h"
#include "picture/picture_reader.h"

namespace pixtrace {

// A PNG through libpng (loaded when a PNG is read): every colour type and
// depth, tRNS, interlaced. The stored samples are drawn; gamma and colour
// profiles are ignored. Rows come top row first, one at a time; an
// interlaced picture is decoded whole first, where the free memory holds it.
std::unique_ptr<PictureReader> OpenPngPicture(Platform& platform, const std::string& path);

}  // namespace pixtrace
