/*
 * Turns answers of the dialog into stored settings. The functions that return bool say whether the
 * answer was taken; a refused one is replaced by a default or, for the grid unit, leaves the
 * earlier choice.
 */
#include "dialog/settings_rules.h"

#include <cstddef>

#include "base/rounding.h"

namespace pixtrace {

bool SetResolution(RunSettings& settings, UnitNames& units, float dpi) {
  // Negative values pass: -300 gives a scale of -1/300.
  const bool taken = dpi != 0;
  if (!taken) dpi = kDefaultResolution;
  // A resolution so close to 0 that its inverse leaves the single range is
  // an overflow.
  const float scale = ToSingle(1.0 / static_cast<double>(dpi));
  settings.scaleY = scale;
  settings.scaleX = scale;
  units.Select(GridUnit::inch);
  return taken;
}

bool SetGridUnit(UnitNames& units, int32_t key) {
  const std::optional<GridUnit> unit = UnitOfKey(key);
  if (unit) units.Select(*unit);
  return unit.has_value();
}

void SetScaleFactors(RunSettings& settings, float scaleX, float scaleY) {
  settings.scaleX = scaleX == 0 ? 1 : scaleX;
  // Needs scaleX stored first: answers 0.5 and 0 give 0.5 twice.
  settings.scaleY = scaleY == 0 ? settings.scaleX : scaleY;
}

bool SetLayer(RunSettings& settings, int16_t layer) {
  // 199 counts as taken, though 200 is stored.
  const bool taken = layer > 0 && layer < 256;
  if (!taken) layer = kDefaultLayer;
  // The contour layer is the program's own.
  if (layer == kContourLayer) layer = 200;
  settings.layer = layer;
  return taken;
}

bool SetColorFilter(RunSettings& settings, std::optional<int32_t> value) {
  const bool taken = value && *value >= 0 && *value <= 255;
  settings.colorFilter = taken ? *value : 0;
  return taken;
}

void SetWireWidth(RunSettings& settings) { settings.wireWidth = settings.scaleX / 4; }

}  // namespace pixtrace
