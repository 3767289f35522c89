#pragma once

#include <cstdint>

#include "io/files.h"
#include "pipeline/pixel_run.h"

namespace pixtrace {

enum class MemoryMode { wholeImage, lineByLine };

// What a picture beyond the grid's bounds (rows or row slots above 32767)
// meets: error 9 when its grid is made, as in the dialog; or line-by-line
// mode whatever the memory, on a grid row as wide as the picture's rows.
enum class BeyondGridBounds { subscriptError, lineByLine };

// The run from the pixel data on, the same whoever gave the settings: the
// memory estimate, the script opened as `target`, the preamble, the pixel
// rows in the mode the memory allows, the closing lines, and both files
// closed. With `merge` the runs of consecutive rows become one rectangle
// (MergedRects). Returns the mode taken.
MemoryMode RunPixelPhase(PixelRun& run, const ScriptTarget& target, bool merge = false,
                         BeyondGridBounds beyond = BeyondGridBounds::subscriptError);

// Whether the whole picture's grid, rows 0..height and columns
// 0..rowPixels, is within the grid's bounds.
bool WithinGridBounds(int32_t rowPixels, int32_t height);

// The expected bytes of a whole-image grid for the current geometry.
int64_t GridEstimate(int32_t rowPixels, int32_t height);

}  // namespace pixtrace
