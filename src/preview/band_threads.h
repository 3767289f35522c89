#pragma once

#include <cstdint>
#include <vector>

#include "preview/kept_shapes.h"
#include "preview/raster.h"

namespace pixtrace {

// Draws the bands of `raster`'s picture from row `from` on (a band's
// first row, `bandRows` rows each) from the shapes kept, on `threads`
// threads of their own beside this one, each band on a raster of its own,
// and collects their colours (and runs, where the raster keeps rows) into
// `raster` in the bands' order: the palette and the rows kept are those
// that drawing and collecting each band in turn on `raster` gives. A band
// that a thread could not draw for want of memory is drawn on this one;
// where no thread starts, every band is. `raster` stays on its band.
void CollectBandsOnThreads(Raster& raster, const KeptShapes& shapes,
                           const std::vector<LayerShapes>& layers, int32_t bandRows, int32_t from,
                           int threads);

}  // namespace pixtrace
