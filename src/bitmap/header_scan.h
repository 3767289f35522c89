#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/fault.h"
#include "io/files.h"
#include "model/bitmap_geometry.h"
#include "model/pixel_masks.h"

namespace pixtrace {

// The header scan in two halves; the dialog asks the settings between them,
// after the bits-per-pixel byte and before the skip, so the screen and the
// bytes read come in that order whatever gives the settings. Each half
// builds the geometry in place and returns, where it refuses the file, the
// reason (a refusal ends the run); it says nothing to the user. A file that
// ends inside the header, and a figure that cannot be worked with, are
// run-time errors with their facts (RunError::fault).

// Reads the freshly opened bitmap byte by byte through the bits-per-pixel
// byte (29 bytes) and builds the geometry up to pixelsPerByte. An OS/2 core
// header (12 bytes) has its 16-bit fields read where they are. Refuses a
// file that is not a bitmap, too wide or too high, or of more than 8 bits
// per pixel, at the byte that shows it.
std::optional<Fault> ScanHeaderFields(BitmapFile& file, BitmapGeometry& geometry);

// Selects the slot lists for the depth, drops the bytes up to the pixel data
// and returns with the file at the first pixel byte and rowPixels set. On
// the way it takes the compression field: RLE8 at 8 and RLE4 at 4 bits per
// pixel give rows of the width's bits rounded up to 4 bytes; any other
// compression is refused, before the script exists.
std::optional<Fault> SkipToPixelData(BitmapFile& file, BitmapGeometry& geometry, PixelMasks& masks);

// The name of a compression field's value, German and English, as the
// refusal names it; the 64-byte OS/2 header gives 3 and 4 meanings of its own.
std::pair<std::string, std::string> CompressionName(uint32_t compression, uint32_t headerSize);

}  // namespace pixtrace
