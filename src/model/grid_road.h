#pragma once

namespace pixtrace {

// How whole-image mode keeps its marks: packed one bit per cell where the
// picture allows it, else in the byte grid; or always in the byte grid (for
// tests that compare the two).
enum class GridRoad { packedWhereItFits, bytesOnly };

}  // namespace pixtrace
