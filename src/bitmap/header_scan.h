#pragma once

#include <string_view>

#include "io/files.h"
#include "model/bitmap_geometry.h"
#include "model/pixel_masks.h"
#include "text/console.h"

namespace pixtrace {

// The header scan in two halves; the run sequence asks the settings between
// them, after the bits-per-pixel byte and before the skip, so the screen and
// the bytes read come in that order whatever gives the settings.

// Reads the freshly opened bitmap at `path` byte by byte through the
// bits-per-pixel byte (29 bytes) and builds the geometry up to pixelsPerByte.
// An OS/2 core header (12 bytes) has its 16-bit fields read where they are.
// A file it cannot use is closed and ends the run with its own message on
// the console (RunEnded).
void ScanHeaderFields(BitmapFile& file, Console& console, std::string_view path,
                      BitmapGeometry& geometry);

// Selects the slot lists for the depth, drops the bytes up to the pixel data
// and returns with the file at the first pixel byte and rowPixels set. On
// the way it takes the compression field: RLE8 at 8 and RLE4 at 4 bits per
// pixel give rows of the width's bits rounded up to 4 bytes; any other
// compression ends the run with its own message, before the script exists.
void SkipToPixelData(BitmapFile& file, Console& console, std::string_view path,
                     BitmapGeometry& geometry, PixelMasks& masks);

}  // namespace pixtrace
