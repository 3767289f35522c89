#pragma once

#include <cstdint>
#include <string>

namespace pixtrace {

// The message for a file that ends inside its stored row `row` (from 1)
// of `height`: "the file ends inside row 2 of 4".
std::string FileEndsInsideRowText(int64_t row, int64_t height);

// Why a picture beyond the grid's bounds has no contour.
std::string NoContourBeyondGridText(int32_t width, int32_t height);

}  // namespace pixtrace
