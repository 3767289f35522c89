/*
 * Picks the byte source at each call by whether the decoder is active; both ways advance the same
 * file, so its bytes are taken in order.
 */
#include "bitmap/bmp_picture.h"

namespace pixtrace {

BmpPicture::BmpPicture(BitmapFile& file, const BitmapGeometry& geometry)
    : file_(file),
      geometry_(geometry),
      table_(ReadColorTable(file.leadingBytes(), geometry.colorCount, geometry.dataOffset)),
      decoded_(file, geometry) {}

std::span<const unsigned char> BmpPicture::ReadRowBytes(std::size_t most) {
  return decoded_.active() ? decoded_.ReadBytes(most) : file_.ReadBytes(most);
}

}  // namespace pixtrace
