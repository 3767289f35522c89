#include "cli/drawn_cells.h"

namespace pixtrace {

CellGrid CellGridOf(const BitmapGeometry& geometry, const RunSettings& settings) {
  // One cell more on each side than the picture has: whichever way a road
  // numbers its rows, the shapes lie inside.
  constexpr int32_t kSpare = 1;
  CellGrid grid;
  grid.cellWidth = static_cast<double>(settings.scaleX);
  grid.cellHeight = static_cast<double>(settings.scaleY);
  grid.width = geometry.width + 2 * kSpare;
  grid.height = geometry.height + 2 * kSpare;
  grid.spare = kSpare;
  grid.left = (-0.5 - kSpare) * grid.cellWidth + settings.shift.x;
  grid.top = (geometry.height - 0.5 + kSpare) * grid.cellHeight + settings.shift.y;
  return grid;
}

}  // namespace pixtrace
