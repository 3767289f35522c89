#pragma once

#include <cstdint>
#include <string>

#include "bitmap/bitmap_geometry.h"
#include "bitmap/color_counts.h"
#include "bitmap/mark_grid.h"
#include "bitmap/pixel_masks.h"
#include "console/console.h"
#include "console/files.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "run/run_sequence.h"
#include "settings/run_settings.h"

namespace pixtrace {

// Everything one run shares, alive from start to end. The operations read
// and write it in place; a return to the file prompt resets nothing.
struct RunState {
  explicit RunState(Platform& platformIn)
      : platform(platformIn),
        console(platformIn),
        keyboard(platformIn, console),
        bitmapFile(platformIn),
        scriptFile(platformIn) {}

  Platform& platform;
  Console console;
  Keyboard keyboard;
  BitmapFile bitmapFile;  // file number 1
  ScriptFile scriptFile;  // file number 2, "BMP.SCR"
  std::string bitmapPath;

  BitmapGeometry geometry;
  RunSettings settings;
  UnitNames unitNames;
  PixelMasks masks;
  ColorCounts colorCounts;
  MarkGrid markGrid;

  GridRoad gridRoad = GridRoad::packedWhereItFits;

  int64_t gridEstimate = 0;  // 64-bit, so a picture beyond 32 bits is judged by its real size
  float freeMemory = 0;
};

}  // namespace pixtrace
