#pragma once

#include <cstdint>
#include <string_view>

#include "io/files.h"
#include "model/mark_grid.h"
#include "model/run_settings.h"

namespace pixtrace {

// The four format texts of a rectangle line, each with one CoordField.
struct RectTexts {
  std::string_view startX;
  std::string_view startY;
  std::string_view endX;
  std::string_view endY;  // followed by the line end
};

extern const RectTexts kWholeImageTexts;
extern const RectTexts kLineByLineTexts;

// One RECT line per run of marked cells in columns 0 .. width - 1 of grid row
// `gridRow`, with `rowNumber` in the Y coordinates, scaled by the settings.
void WriteRowRects(ScriptFile& out, const MarkGrid& grid, int32_t gridRow, int32_t width,
                   int32_t rowNumber, const RunSettings& settings, const RectTexts& texts);

}  // namespace pixtrace
