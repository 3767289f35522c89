#pragma once

#include <cstdint>
#include <string>

#include "io/files.h"
#include "keys/keyboard.h"
#include "model/bitmap_geometry.h"
#include "model/color_counts.h"
#include "model/grid_road.h"
#include "model/mark_grid.h"
#include "model/pixel_masks.h"
#include "model/run_settings.h"
#include "os/platform.h"
#include "pipeline/pixel_run.h"
#include "text/console.h"

namespace pixtrace {

// Everything one run of the dialog shares, alive from start to end. The
// operations read and write it in place; a return to the file prompt resets
// nothing.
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

  // What the pixel phase takes of it, reading `picture`.
  PixelRun PixelRunOf(PictureSource& picture) {
    return {platform,  &console, picture,     bitmapFile, scriptFile, settings,
            unitNames, masks,    colorCounts, markGrid,   gridRoad};
  }
};

}  // namespace pixtrace
