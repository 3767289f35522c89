/*
 * Words two messages about a picture's rows and size from the numbers passed in. Neither function
 * checks them: the caller has already found that the fault exists.
 */
#include "cli/pixel_row_faults.h"

#include "model/grid_memory.h"

namespace pixtrace {

std::string FileEndsInsideRowText(int64_t row, int64_t height) {
  return "the file ends inside row " + std::to_string(row) + " of " + std::to_string(height);
}

std::string NoContourBeyondGridText(int32_t width, int32_t height) {
  const std::string bound = std::to_string(kLargestGridBound);
  return "no contour: the picture is " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, beyond the " + bound + " x " + bound +
         " that the contour is traced on; converted line by line";
}

}  // namespace pixtrace
