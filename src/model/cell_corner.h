#pragma once

#include <cstdint>

namespace pixtrace {

// A corner of the picture's cells: corner (x, y) is the lower left corner
// of the cell in column x and row y, so the cell's other corners are
// (x + 1, y), (x + 1, y + 1) and (x, y + 1). In the script it lies at
// ((x - 0.5) scaleX, (y - 0.5) scaleY), where the RECT lines put it too.
struct CellCorner {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const CellCorner&, const CellCorner&) = default;
};

}  // namespace pixtrace
