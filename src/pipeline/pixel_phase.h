#pragma once

#include <cstdint>

#include "io/files.h"
#include "pipeline/pixel_run.h"

namespace pixtrace {

enum class MemoryMode { wholeImage, lineByLine };

// The run from the pixel data on, the same whoever gave the settings: the
// memory estimate, the script opened as `target`, the preamble, the pixel
// rows in the mode the memory allows, the closing lines, and both files
// closed. With `merge` the runs of consecutive rows become one rectangle
// (MergedRects). Returns the mode taken.
MemoryMode RunPixelPhase(PixelRun& run, const ScriptTarget& target, bool merge = false);

// The expected bytes of a whole-image grid for the current geometry.
int64_t GridEstimate(int32_t rowPixels, int32_t height);

}  // namespace pixtrace
