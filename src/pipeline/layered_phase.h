#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "bitmap/picture_source.h"
#include "io/files.h"
#include "pipeline/layer_plan.h"
#include "pipeline/pixel_phase.h"
#include "pipeline/pixel_run.h"
#include "trace/artwork_checks.h"

namespace pixtrace {

// The picture once more from its first stored row, for another pass.
using PictureAgain = std::function<std::unique_ptr<PictureSource>()>;

// The pixel phase of a run that draws several layers, or one layer whose
// cells are mirrored or grown: the preamble on the first plan's layer, then
// each layer's section, its layer lines (as the preamble's) and all its
// RECT lines together, in the order of `plans`; in whole-image mode
// "WINDOW FIT;" and the contour of all the layers' cells together; the
// closing lines. The memory mode is chosen as for one layer. Whole-image
// mode reads the picture once and keeps each layer's cells packed (one bit
// a cell); line-by-line mode reads it once per layer (`again` gives the
// further passes) and keeps only the rows that a layer's grow or shrink
// needs. `outcomes` gets one entry per plan; `checks`, where not null, one
// layer's rows each.
MemoryMode RunLayeredPhase(PixelRun& run, std::span<const LayerPlan> plans,
                           const ScriptTarget& target, bool merge, const PictureAgain& again,
                           std::span<ArtworkChecks* const> checks,
                           std::vector<LayerOutcome>& outcomes);

}  // namespace pixtrace
