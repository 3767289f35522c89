#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bitmap/picture_source.h"

namespace pixtrace {

// A picture's stored rows with each row's pixels reversed within its width,
// the fill beyond left as it is: the rows of the picture mirrored left to
// right, for 1, 2, 4 or 8 bits a pixel. A row is read whole before any of
// its bytes is handed over; where the picture ends inside a row, the bytes
// it held go over as they are.
class MirroredPicture final : public PictureSource {
 public:
  explicit MirroredPicture(PictureSource& picture);

  const BitmapGeometry& geometry() const override { return picture_.geometry(); }
  const ColorTable& colorTable() const override { return picture_.colorTable(); }
  std::span<const unsigned char> ReadRowBytes(std::size_t most) override;

 private:
  void ReadRow();

  PictureSource& picture_;
  std::vector<unsigned char> row_;
  std::size_t held_ = 0;   // the row's bytes read
  std::size_t given_ = 0;  // of those, handed over
};

// Mirrors the first `width` pixels of a stored row of `bits` bits a pixel
// (1, 2, 4 or 8) in place; the bits beyond the width stay as they are.
void MirrorStoredRow(std::span<unsigned char> row, int32_t width, int bits);

}  // namespace pixtrace
