#pragma once

namespace pixtrace {

// How the marks of a picture are kept: packed one bit per cell where the
// picture allows it (whole-image mode a window of rows and the contour's
// cells, line-by-line mode a row); the same but whole-image mode's packed
// marks as a whole grid; or always in the byte grid; or the first, but a
// mirrored layer drawn alone by the road of several layers. The last three
// are for tests that compare the roads.
enum class GridRoad { packedWhereItFits, packedGrid, bytesOnly, mirrorByLayers };

}  // namespace pixtrace
