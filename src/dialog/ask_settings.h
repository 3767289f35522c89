#pragma once

#include <string_view>

#include "keys/keyboard.h"
#include "model/bitmap_geometry.h"
#include "model/run_settings.h"
#include "text/console.h"

namespace pixtrace {

// The settings dialog: shows the picture at `bitmapPath`, asks for
// resolution or scale factors and grid unit, the layer and the colour
// filter, and leaves the answers in `settings` and `units`.
void AskSettings(Console& console, Keyboard& keyboard, std::string_view bitmapPath,
                 const BitmapGeometry& geometry, RunSettings& settings, UnitNames& units);

}  // namespace pixtrace
