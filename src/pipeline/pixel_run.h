#pragma once

#include "bitmap/picture_source.h"
#include "bitmap/row_source.h"
#include "io/files.h"
#include "model/color_counts.h"
#include "model/grid_road.h"
#include "model/mark_grid.h"
#include "model/pixel_masks.h"
#include "model/run_settings.h"
#include "os/platform.h"
#include "text/console.h"
#include "trace/artwork_checks.h"

namespace pixtrace {

// What the pixel phase works on, lent by the front end that runs it: the
// picture and the bitmap file it reads (closed at the end), the script, the
// settings, the slot lists, the counts and the byte grid, which outlive the
// phase (a return to the file prompt keeps them), and the console for the
// progress lines (none: the phase runs silently).
struct PixelRun {
  Platform& platform;  // the free memory
  Console* console;
  PictureSource& picture;
  BitmapFile& bitmapFile;
  ScriptFile& scriptFile;
  const RunSettings& settings;
  const UnitNames& unitNames;
  const PixelMasks& masks;
  ColorCounts& colorCounts;
  MarkGrid& markGrid;
  GridRoad gridRoad = GridRoad::packedWhereItFits;
  // Where given, every row's marks go to these checks as they are unpacked.
  ArtworkChecks* checks = nullptr;

  const BitmapGeometry& geometry() const { return picture.geometry(); }
  // The stored rows as the unpacking reads them, from where the picture stands.
  RowSource Rows() {
    return {picture, picture.geometry(), masks, settings.colorFilter, colorCounts};
  }
};

}  // namespace pixtrace
