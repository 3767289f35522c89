#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/artwork_report.h"
#include "cli/conversion_settings.h"
#include "cli/layer_summary.h"
#include "model/grid_unit.h"
#include "pipeline/pixel_phase.h"

namespace pixtrace {

// What a finished conversion tells its user.
struct ConversionFacts {
  std::string bitmapPath;
  std::string scriptName;  // the path, or "standard output"
  int32_t width = 0;
  int32_t height = 0;
  int32_t colorCount = 0;
  ValueTaken value;
  float scaleX = 1;
  float scaleY = 1;
  GridUnit gridUnit = GridUnit::mil;  // the unit the script's Grid line names
  int32_t layer = 0;
  MemoryMode mode = MemoryMode::wholeImage;
  bool beyondGridBounds = false;  // too large for the contour's grid at any memory
  int64_t rectLines = 0;
  int64_t circleLines = 0;
  int64_t wireLines = 0;
  ContourStyle contour = ContourStyle::circles;
  DrawingShift shift;  // drawing units, where --origin moved the drawing  // as asked; line-by-line
                       // mode has none
  int64_t scriptBytes = 0;
  // The board-house figures of each drawn layer.
  std::vector<LayerArtwork> artwork;
  // A run drawn by layers: each layer's selection and counts (empty for a
  // one-layer run, which the value line describes).
  std::vector<LayerFacts> layers;
  // A picture drawn by a selection: its format ("PNG, 8-bit grey"; empty
  // for a bitmap of 1, 4 or 8 bits), the selection, and the pixels it drew
  // of all; a note on the file's own resolution; where nothing was drawn,
  // why, and the script is not kept.
  std::string format;
  std::string selection;  // empty: drawn by `value`
  int64_t drawn = -1;     // -1: not counted
  int64_t pixels = 0;
  std::string resolutionNote;
  std::string nothingDrawn;
};

// The summary lines: picture, value, the picture's and the drawing's sizes
// and where they lie, each layer's figures, lines, memory mode, script.
std::string SummaryText(const ConversionFacts& facts);

// The summary of one of several pictures, in one line: picture, script,
// pixels, the drawing's size, lines.
std::string SummaryLine(const ConversionFacts& facts);

// Advice that changes nothing in the script, one line each, without the
// program's and the file's names.
std::vector<std::string> Hints(const ConversionFacts& facts);

}  // namespace pixtrace
