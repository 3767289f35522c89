#pragma once

#include <string>

#include "bitmap/picture_source.h"
#include "io/files.h"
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

// The records a run of either front end keeps, from the start to its end:
// both files, the path, what the header scan found, the settings, the slot
// lists, the counts and the byte grid. A return to the dialog's file prompt
// resets nothing.
struct RunRecords {
  explicit RunRecords(Platform& platformIn)
      : platform(platformIn), bitmapFile(platformIn), scriptFile(platformIn) {}

  Platform& platform;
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

  // What the pixel phase takes of them, reading `picture`, with the
  // progress lines on `console` (none: silent).
  PixelRun PixelRunOf(PictureSource& picture, Console* console) {
    return {platform,  console, picture,     bitmapFile, scriptFile, settings,
            unitNames, masks,   colorCounts, markGrid,   gridRoad};
  }
};

}  // namespace pixtrace
