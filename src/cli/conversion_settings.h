#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bitmap/color_table.h"
#include "cli/options.h"
#include "model/run_settings.h"
#include "picture/picture_reader.h"

namespace pixtrace {

// The command line's settings through the dialog's own rules, in the
// dialog's order, so equal answers give equal settings: resolution or scale
// factors with the grid unit, then the layer. A setting not given is the
// dialog's answer for an Enter. The value comes later (TakeValue), once the
// colour table has been read.
void ApplyCommandLineSettings(const CommandLine& line, RunSettings& settings, UnitNames& units);

// The size of a picture of another format: --width or --height (the
// whole picture that long, as the scale of one pixel in that unit), --dpi
// file (the picture's own resolution, 600 where it names none), or as
// ApplyCommandLineSettings; then the layer and the contour as there.
void ApplyPictureSettings(const CommandLine& line, const PictureFacts& facts, RunSettings& settings,
                          UnitNames& units);

// A line for the summary where the file's own resolution differs from the
// one the script is drawn at; empty otherwise.
std::string ResolutionNote(const CommandLine& line, const PictureFacts& facts);

// The pixel value --value names in this picture's colour table.
struct ValueTaken {
  int32_t index = 0;
  std::optional<uint32_t> color;  // the table's colour of `index`, where it has one
  std::string why;                // how the index was found, for the summary
};
ValueTaken TakeValue(const ValueChoice& choice, const ColorTable& table);

// The value into the settings, and the wire width that follows the scales:
// the dialog's last two steps.
void FinishSettings(const ValueTaken& value, RunSettings& settings);

// The shift that puts the picture where --origin says, for the settings'
// scales: the picture is its whole box of width x height cells, drawn or
// not, known before the first row is written (so line by line too), the
// same for every picture of one size (so layers made from one artwork stay
// in register). No origin: no shift, the dialog's place.
DrawingShift OriginShift(const std::optional<OriginChoice>& origin, int32_t width, int32_t height,
                         const RunSettings& settings);

}  // namespace pixtrace
