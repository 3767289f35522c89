/*
 * Writes the summary's line for each layer, adding the grow and clipping parts only where they
 * apply.
 */
#include "cli/layer_summary.h"

#include "cli/layer_text.h"

namespace pixtrace {

std::string LayerLines(const std::vector<LayerFacts>& layers) {
  std::string text;
  for (const LayerFacts& layer : layers) {
    text += "layer " + LayerShown(layer.layer) + ": " + layer.selection + ", " +
            std::to_string(layer.cells) + " cells in " + std::to_string(layer.rectLines) +
            " RECT lines, " + (layer.mirrored ? "mirrored" : "not mirrored");
    if (!layer.spread.empty())
      text += (layer.spreadMm < 0 ? ", shrunk by " : ", grown by ") + layer.spread;
    // The stop layer decides, not the count: a layer that was clipped but lost nothing still
    // reports 0 cells.
    if (layer.clippedBy != 0)
      text += ", " + std::to_string(layer.clippedCells) + " cells left off the openings of " +
              LayerShown(layer.clippedBy);
    text += "\n";
  }
  return text;
}

}  // namespace pixtrace
