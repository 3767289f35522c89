#pragma once

namespace pixtrace {

// How the marks of a picture are kept: packed one bit per cell where the
// picture allows it (whole-image mode's grid, line-by-line mode's row),
// else in the byte grid; or always in the byte grid (for tests that compare
// the two).
enum class GridRoad { packedWhereItFits, bytesOnly };

}  // namespace pixtrace
