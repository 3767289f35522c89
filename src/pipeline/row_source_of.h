#pragma once

#include "bitmap/row_source.h"
#include "model/run_state.h"

namespace pixtrace {

// The run's bitmap, geometry, slot lists, filter and counts, as the
// unpacking of the stored rows takes them; `decoded` gives the rows of a
// run-length compressed bitmap.
inline RowSource RowSourceOf(RunState& state, DecodedRows& decoded) {
  return {state.bitmapFile,           state.geometry,    state.masks,
          state.settings.colorFilter, state.colorCounts, decoded.active() ? &decoded : nullptr};
}

}  // namespace pixtrace
