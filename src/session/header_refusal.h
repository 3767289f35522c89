#pragma once

#include <string_view>

#include "base/fault.h"
#include "model/bitmap_geometry.h"
#include "text/console.h"

namespace pixtrace {

// The dialog's lines for a refusal of the header scan (not a bitmap, too
// many pixels in X or Y, too many colours, a compression it cannot read),
// in the colour in force, each piece its own item: `path` as typed, the
// geometry as the scan left it.
void ShowHeaderRefusal(Console& console, std::string_view path, const Fault& refusal,
                       const BitmapGeometry& geometry);

}  // namespace pixtrace
