#pragma once

#include <functional>
#include <span>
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

// One selection of a run by layers: its rule and its words for the summary.
struct LayerChoice {
  DrawRule rule;
  std::string text;
};

// The selections of a run by layers on a picture whose pixels are drawn by
// several rules at once (rule_set_rows.h): first the run's own (`run`, for
// the layers of --layer), then each --draw's, resolved against the
// picture's `palette` (empty: a picture of colours, whose values draw the
// pixels of exactly that colour). `histogram` is called only for auto. A
// value the picture cannot have is a usage PictureFault.
std::vector<LayerChoice> ChoicesOfPicture(const CommandLine& line, const DrawRule& run,
                                          std::span<const uint32_t> palette,
                                          const std::function<Histogram()>& histogram);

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
  // Where not empty, the picture's values are the sets of these choices'
  // rules (ChoicesOfPicture); else its values are the picture's own.
  std::vector<LayerChoice> choices = {};
  // The words of the run's own selection where the picture's values were
  // remapped by it to 0 and 1 (value 1 drawn).
  std::string runSelection = {};
};

// Draws the layers of the command line: each layer's selection, mirror,
// grow or shrink and the silk's clip, the sections and the contour of
// them all (RunLayeredPhase). Fills the facts of each layer and its
// board-house figures; with --strict the script is dropped at its close
// when any layer falls below a limit. Returns the memory mode taken.
MemoryMode ConvertByLayers(PixelRun& run, const LayeredConversion& conversion,
                           std::vector<LayerFacts>& layers, std::vector<LayerArtwork>& artwork);

}  // namespace pixtrace
