#include "cli/script_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/conversion_settings.h"
#include "cli/conversion_summary.h"

namespace pixtrace {

namespace {

// The smallest step of a coordinate, in single precision as the scales are.
constexpr float kResolution = 1e-6f;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

std::optional<std::string> PixelBelowScriptResolution(const CommandLine& line) {
  RunSettings settings;
  UnitNames units;
  ApplyCommandLineSettings(line, settings, units);
  const float pixel = std::min(std::fabs(settings.scaleX), std::fabs(settings.scaleY));
  if (!(pixel < kResolution)) return std::nullopt;
  const std::string unit(UnitName(units.unit));
  std::string text = "a pixel of " + Number(pixel) + " " + unit +
                     " is smaller than the script's resolution (0.000001 " + unit +
                     "), so neighbouring pixels would get the same coordinates: give ";
  text += line.scaleX ? "a larger --scale" : "a --dpi of at most 1000000";
  // The same size in micrometres, where that unit's millionth is fine enough.
  const double mic = pixel * MillimetresPerUnit(units.unit) / MillimetresPerUnit(GridUnit::mic);
  if (units.unit != GridUnit::mic && mic >= kResolution)
    text += ", or the same size in a smaller unit (--scale " + Number(mic) + " --unit mic)";
  return text;
}

}  // namespace pixtrace
