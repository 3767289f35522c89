#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bitmap/color_table.h"
#include "cli/options.h"
#include "model/run_settings.h"

namespace pixtrace {

// The command line's settings through the dialog's own rules, in the
// dialog's order, so equal answers give equal settings: resolution or scale
// factors with the grid unit, then the layer. A setting not given is the
// dialog's answer for an Enter. The value comes later (TakeValue), once the
// colour table has been read.
void ApplyCommandLineSettings(const CommandLine& line, RunSettings& settings, UnitNames& units);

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

}  // namespace pixtrace
