#pragma once

#include <cstdint>
#include <optional>

#include "model/run_settings.h"

namespace pixtrace {

// How each answer of the settings dialog becomes RunSettings and UnitNames,
// the replacements included. The dialog and any other source of the same
// answers (a command line) go through these, so equal answers give equal
// settings and so an equal script. Each returns false where the answer was
// replaced, for the dialog's message.

constexpr float kDefaultResolution = 600;

// Both scales 1/dpi in single precision (error 6 where that leaves the
// range) and the grid unit INCH. A resolution of 0 is 600.
bool SetResolution(RunSettings& settings, UnitNames& units, float dpi);

// Units 1..4 (MIC, MM, MIL, INCH) become the grid unit; any other number
// keeps it.
bool SetGridUnit(UnitNames& units, int32_t unit);

// A scale X of 0 is 1; a scale Y of 0 is scale X.
void SetScaleFactors(RunSettings& settings, float scaleX, float scaleY);

// A layer outside 1..255 is 198; 199, the contour layer, silently 200.
bool SetLayer(RunSettings& settings, int16_t layer);

// A value outside 0..255, or none at all, is 0.
bool SetColorFilter(RunSettings& settings, std::optional<int32_t> value);

// The wire width follows scale X: set after the scales.
void SetWireWidth(RunSettings& settings);

}  // namespace pixtrace
