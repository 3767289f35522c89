#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "os/platform.h"
#include "preview/layer_colors.h"

namespace pixtrace {

// A palette picture given row by row: `row(y, indices)` fills the palette
// indices of row y (0 at the top), asked for in order, once each: a byte
// each, or where `packed`, PngBitDepth bits each, as the PNG holds them
// (the first pixel in the first byte's high bits). Where
// `rowsOnAnyThread`, rows may be asked for on several threads at once, in
// any order, each once: a large picture's rows are then made on the
// threads that deflate them.
struct PalettePicture {
  int32_t width = 1, height = 1;
  std::vector<Rgb> palette;
  std::function<void(int32_t y, uint8_t* indices)> row;
  bool packed = false;
  bool rowsOnAnyThread = false;
};

// The bits a pixel of a palette of `colors` takes: 1, 2, 4 or 8.
int PngBitDepth(std::size_t colors);

// How a large PNG's image data is deflated: where it has at least
// `leastBytes` (a piece, so that even a picture of 2000 x 1600 pixels
// of 2 bits takes several threads), in pieces of about `pieceBytes` on
// `threads` threads of its own (no more than there are pieces) beside the
// rows' drawing; a smaller one row by row through libpng. The same pixels
// either way.
struct PngPieces {
  std::size_t leastBytes = std::size_t{256} << 10;
  std::size_t pieceBytes = std::size_t{256} << 10;
  int threads = 3;
};

// Writes the picture as a palette PNG through libpng, loaded through
// `platform` for this write (a missing libpng is a PictureFault naming its
// package): the fewest bits per
// pixel its palette needs, the physical pixel size (pHYs) where it is known,
// and `text` as tEXt chunks (keyword, ASCII text). Returns the error of
// the failed write, if one failed; what `row` throws is thrown on, after
// libpng has let go.
FileError WritePng(Platform& platform, OutputFile& out, const PalettePicture& picture,
                   double millimetresPerPixel,
                   const std::vector<std::pair<std::string, std::string>>& text,
                   const PngPieces& pieces = {});

}  // namespace pixtrace
