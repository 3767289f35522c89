#include "cli/pixel_row_faults.h"

#include <algorithm>

#include "model/grid_memory.h"

namespace pixtrace {

int64_t RowWhereTheFileEnds(int64_t pixelBytes, int32_t bytesPerRow, int32_t height) {
  const int64_t whole = std::max<int64_t>(pixelBytes, 0) / std::max(bytesPerRow, 1);
  return std::min<int64_t>(whole + 1, std::max(height, 1));
}

std::string FileEndsInsideRowText(int64_t row, int32_t height) {
  return "the file ends inside row " + std::to_string(row) + " of " + std::to_string(height);
}

std::string NoContourBeyondGridText(int32_t width, int32_t height) {
  const std::string bound = std::to_string(kLargestGridBound);
  return "no contour: the picture is " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, beyond the " + bound + " x " + bound +
         " that the contour is traced on; converted line by line";
}

}  // namespace pixtrace
