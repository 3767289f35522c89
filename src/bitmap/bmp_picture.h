#pragma once

#include <cstddef>
#include <span>

#include "bitmap/decoded_rows.h"
#include "bitmap/picture_source.h"
#include "io/files.h"

namespace pixtrace {

// The BMP file as a picture source, once the header scan has left it at
// its first pixel byte: uncompressed rows straight from the file, RLE8 and
// RLE4 rows decoded one at a time, the colour table from the file's first
// bytes (three bytes an entry after an OS/2 core header). The geometry is
// the header scan's, held by the caller.
class BmpPicture final : public PictureSource {
 public:
  BmpPicture(BitmapFile& file, const BitmapGeometry& geometry);

  const BitmapGeometry& geometry() const override { return geometry_; }
  const ColorTable& colorTable() const override { return table_; }
  std::span<const unsigned char> ReadRowBytes(std::size_t most) override;

 private:
  BitmapFile& file_;
  const BitmapGeometry& geometry_;
  ColorTable table_;
  DecodedRows decoded_;
};

}  // namespace pixtrace
