#pragma once

#include <memory>
#include <string>

#include "os/platform.h"
#include "picture/picture_reader.h"

namespace pixtrace {

// A BMP of any depth the format has: 1, 2, 4 and 8 bits with a colour
// table (uncompressed, RLE8, RLE4, the OS/2 core header), 16, 24 and 32
// bits (bit fields of any contiguous masks, 565, 555, an alpha mask),
// bottom-up or top-down. Rows come in the file's order.
std::unique_ptr<PictureReader> OpenBmpPicture(Platform& platform, const std::string& path);

}  // namespace pixtrace
