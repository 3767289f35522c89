#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trace/artwork_checks.h"

namespace pixtrace {

// One drawn layer's board-house figures, and the limits they were
// measured against (with the cell's size in mm).
struct LayerArtwork {
  int32_t layer = 0;
  ArtworkLimits limits;
  ArtworkFigures figures;
};

// The summary's line of one layer: thinnest stroke, narrowest gap, the
// share of the drawing covered: of `drawing`'s box, the box around what all
// the run's layers draw (the summary's drawing size).
std::string ArtworkLine(const LayerArtwork& artwork, const ArtworkFigures& drawing);

// One warning per limit the layer's artwork falls below, without the
// program's and the file's names: how many runs, the first one's place in
// mm (the centre of the run, in the script's coordinates), and the
// resolution at which the narrowest would reach the limit.
std::vector<std::string> ArtworkWarnings(const LayerArtwork& artwork);

}  // namespace pixtrace
