#pragma once

#include "model/bitmap_geometry.h"
#include "model/run_settings.h"
#include "preview/cell_planes.h"

namespace pixtrace {

// The cells a conversion's script draws on, in the script's unit: cell
// (x, y) is centred at (x scaleX, y scaleY) moved by the drawing's shift,
// with a cell to spare on each side.
CellGrid CellGridOf(const BitmapGeometry& geometry, const RunSettings& settings);

}  // namespace pixtrace
