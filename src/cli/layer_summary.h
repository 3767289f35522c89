#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pixtrace {

// What the summary says of one layer of a run drawn by layers.
struct LayerFacts {
  int32_t layer = 0;
  std::string selection;  // "value $1 (1)", "dark: threshold 50 % (128)"
  int64_t cells = 0;
  int64_t rectLines = 0;
  bool mirrored = false;
  std::string spread;  // the --grow amount as given; empty for none
  double spreadMm = 0;
  int32_t clippedBy = 0;  // the stop layer its silk was taken off, 0 for none
  int64_t clippedCells = 0;
};

// One line per layer: "layer 21 (tPlace): value $1 (1), 1 234 cells in 56
// RECT lines, mirrored, grown by 0.05mm, 12 cells left off the openings of
// 29 (tStop)".
std::string LayerLines(const std::vector<LayerFacts>& layers);

}  // namespace pixtrace
