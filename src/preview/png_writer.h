#pragma once

#include <string>
#include <utility>
#include <vector>

#include "os/platform.h"
#include "preview/raster.h"

namespace pixtrace {

// Writes the raster as a palette PNG through libpng: the fewest bits per
// pixel its palette needs, the physical pixel size (pHYs) where it is known,
// and `text` as tEXt chunks (keyword, ASCII text). Returns the error of
// the failed write, if one failed.
FileError WritePng(OutputFile& out, Raster& raster, double millimetresPerPixel,
                   const std::vector<std::pair<std::string, std::string>>& text);

}  // namespace pixtrace
