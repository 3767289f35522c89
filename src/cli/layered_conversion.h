#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/artwork_report.h"
#include "cli/conversion_settings.h"
#include "cli/layer_summary.h"
#include "cli/options.h"
#include "io/line_tally.h"
#include "model/grid_unit.h"
#include "picture/selection.h"
#include "pipeline/layered_phase.h"

namespace pixtrace {

// Whether the run draws by layers: several layers, a --draw or a --grow,
// or a bottom layer that is mirrored. Any other run is the one-layer road,
// the dialog's script.
bool DrawsByLayers(const CommandLine& line);

// A BMP file opened once more and scanned to its first pixel byte, for one
// more pass over its rows.
PictureAgain BmpAgain(Platform& platform, const std::string& path);

// What a run by layers needs beside its pixel run.
struct LayeredConversion {
  const CommandLine& line;
  const ScriptTarget& target;
  LineTally& tally;
  const ArtworkLimits& limits;
  const ValueTaken& value;  // the run's own value, for the layers of --layer
  GridUnit gridUnit;        // of the run's scales
  PictureAgain again;
  // The picture's brightness histogram, for a --draw dark or light by
  // --threshold auto; asked at most once.
  std::function<Histogram()> histogram;
};

// Draws the layers of the command line: each layer's selection, mirror,
// grow or shrink and the silk's clip, the sections and the contour of
// them all (RunLayeredPhase). Fills the facts of each layer and its
// board-house figures; with --strict the script is dropped at its close
// when any layer falls below a limit. Returns the memory mode taken.
MemoryMode ConvertByLayers(PixelRun& run, const LayeredConversion& conversion,
                           std::vector<LayerFacts>& layers, std::vector<LayerArtwork>& artwork);

}  // namespace pixtrace
