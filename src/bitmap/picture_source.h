#pragma once

#include <cstddef>
#include <span>

#include "bitmap/color_table.h"
#include "model/bitmap_geometry.h"

namespace pixtrace {

// A picture as the pixel phase reads it, whatever file it comes from: the
// geometry of its stored rows, its colour table, and the bytes of its stored
// rows, first stored row first, in the order the file holds them. A stored
// row is geometry().bytesPerRow bytes laid out as an uncompressed bitmap row
// of bitsPerPixel bits a pixel (slot 0 the highest-order bits); the slot
// lists come from the geometry (SelectSlotLists). The pipeline below it does
// not know which format it reads.
class PictureSource {
 public:
  virtual ~PictureSource() = default;

  virtual const BitmapGeometry& geometry() const = 0;
  // Entry i is the colour of pixel value i; empty where the picture has none.
  virtual const ColorTable& colorTable() const = 0;
  // The next bytes of the stored rows, at most `most`, at least one while
  // any are left (and `most` > 0); empty only after the last byte the
  // picture holds. A fault while reading is raised (RunError) before any
  // byte after those already handed over; the bytes before it stay read.
  virtual std::span<const unsigned char> ReadRowBytes(std::size_t most) = 0;
};

}  // namespace pixtrace
