#pragma once

#include <cstdint>
#include <string>

#include "os/platform.h"
#include "preview/raster.h"
#include "preview/svg_writer.h"

namespace pixtrace {

enum class PreviewFormat { none, svg, png };

// The format a preview's file name asks for: ".svg" or ".png", any case.
PreviewFormat PreviewFormatOf(const std::string& path);

struct PreviewRequest {
  std::string scriptPath;
  std::string previewPath;
  int32_t longestSide = kDefaultLongestSide;  // PNG pixels on the longer side, at most
  bool quiet = false;                         // no summary on standard output
  int64_t mostSvgShapes = kMostSvgShapes;     // above this, an SVG is refused
};

// Draws the script at `scriptPath` into the picture file `previewPath`,
// reading the script twice (its extent first, then its shapes), so memory
// does not grow with its length. The picture is written beside its place
// and renamed into it once complete: a failure leaves what was there. The
// summary goes to standard output, skipped commands and faults to standard
// error. Returns the exit status: 0, or 1 when no preview was made.
int WritePreview(Platform& platform, const PreviewRequest& request);

}  // namespace pixtrace
