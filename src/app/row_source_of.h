#pragma once

#include "bitmap/row_source.h"
#include "model/run_state.h"

namespace pixtrace {

// The run's bitmap, geometry, slot lists, filter and counts, as the
// unpacking of the stored rows takes them.
inline RowSource RowSourceOf(RunState& state) {
  return {state.bitmapFile, state.geometry, state.masks, state.settings.colorFilter,
          state.colorCounts};
}

}  // namespace pixtrace
