#pragma once

#include <cstdint>

#include "picture/selection.h"

namespace pixtrace {

// One layer of a run that draws by layers: which pixels it takes, and what
// happens to its cells before they are written, in this order: mirrored
// left to right, grown or shrunk, and the cells of another layer left out.
struct LayerPlan {
  int16_t layer = 0;
  DrawRule rule;
  bool mirrored = false;
  double spread = 0;   // in drawing units: above 0 grows, below 0 shrinks
  int clippedBy = -1;  // the plan whose final cells this one leaves out, or none
};

// What was drawn on one layer.
struct LayerOutcome {
  int64_t cells = 0;         // drawn, after everything
  int64_t rectLines = 0;     // of its section
  int64_t clippedCells = 0;  // left out for the plan `clippedBy`
};

}  // namespace pixtrace
