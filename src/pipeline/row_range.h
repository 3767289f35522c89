#pragma once

#include <cstdint>

namespace pixtrace {

// The picture's rows 1..height and the columns 0..width-1 drawn of each.
struct RowRange {
  int32_t width;
  int32_t height;
};

}  // namespace pixtrace
