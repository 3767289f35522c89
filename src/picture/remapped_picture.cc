/*
 * Passes a palette bitmap's rows through with each pixel's index replaced by 1 if the rule draws
 * it and 0 if not, at the same depth. The constructor works this out for all 256 byte values, so
 * reading is one table lookup per byte. While reading it also counts the original indexes, from
 * which Tally sums up pixels and brightness.
 */
#include "picture/remapped_picture.h"

#include <algorithm>

#include "picture/brightness.h"

namespace pixtrace {

RemappedPicture::RemappedPicture(PictureSource& bitmap, const DrawRule& rule)
    : bitmap_(bitmap), colors_(bitmap.colorTable().colors), drawn_(rule.drawn) {
  const int32_t bits = bitmap.geometry().bitsPerPixel;
  const int slots = bits >= 1 && bits <= 8 ? 8 / bits : 1;
  const unsigned mask = bits >= 1 && bits <= 8 ? (1u << bits) - 1 : 0xFF;
  // At 4 bits, with index 3 drawn and 10 not, byte 0x3A becomes 0x10: the high slot gets 1, the
  // low slot 0.
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned mapped = 0;
    for (int slot = 0; slot < slots; ++slot) {
      const int shift = 8 - bits * (slot + 1);
      const unsigned value = (byte >> shift) & mask;
      if (drawn_[value]) mapped |= 1u << shift;
    }
    byteOf_[byte] = static_cast<unsigned char>(mapped);
  }
}

// The returned bytes lie in piece_ and hold only until the next call. Pieces need not match rows,
// as rowOffset_ carries the place in the row from call to call.
std::span<const unsigned char> RemappedPicture::ReadRowBytes(std::size_t most) {
  const std::span<const unsigned char> bytes = bitmap_.ReadRowBytes(most);
  piece_.resize(bytes.size());
  const BitmapGeometry& geometry = bitmap_.geometry();
  const int32_t bits = std::clamp(geometry.bitsPerPixel, 1, 8);
  const int slots = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  const int64_t rowBytes = std::max(1, geometry.bytesPerRow);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char byte = bytes[i];
    piece_[i] = byteOf_[byte];
    // Count the pixels of this byte that lie inside the width.
    const int64_t firstPixel = rowOffset_ * slots;
    // Padding is mapped but not counted. At 1 bit, width 10 and 4 bytes a row, byte 1 starts at
    // pixel 8 and counts two pixels; bytes 2 and 3 count none.
    for (int slot = 0; slot < slots && firstPixel + slot < geometry.width; ++slot)
      ++values_[(byte >> (8 - bits * (slot + 1))) & mask];
    if (++rowOffset_ == rowBytes) rowOffset_ = 0;
  }
  return piece_;
}

namespace {

class OwnedRemap final : public PictureSource {
 public:
  OwnedRemap(std::unique_ptr<PictureSource> bitmap, const DrawRule& rule)
      : bitmap_(std::move(bitmap)), remapped_(*bitmap_, rule) {}
  const BitmapGeometry& geometry() const override { return remapped_.geometry(); }
  const ColorTable& colorTable() const override { return remapped_.colorTable(); }
  std::span<const unsigned char> ReadRowBytes(std::size_t most) override {
    return remapped_.ReadRowBytes(most);
  }

 private:
  // Must be declared before remapped_, which is built from it and reads through it, and so has to
  // be destroyed first.
  std::unique_ptr<PictureSource> bitmap_;
  RemappedPicture remapped_;
};

}  // namespace

// Takes over the bitmap, which must not be null, since it is dereferenced at once.
std::unique_ptr<PictureSource> RemappedOwning(std::unique_ptr<PictureSource> bitmap,
                                              const DrawRule& rule) {
  return std::make_unique<OwnedRemap>(std::move(bitmap), rule);
}

// Covers the rows read so far, so it is complete only after the last one.
DrawnTally RemappedPicture::Tally() const {
  DrawnTally tally;
  const std::vector<uint32_t>& colors = colors_;
  for (std::size_t value = 0; value < values_.size(); ++value) {
    if (values_[value] == 0) continue;
    tally.pixels += values_[value];
    if (drawn_[value]) tally.drawn += values_[value];
    // An index beyond the colour table counts as colour 0. Several indexes may share a brightness,
    // hence the sum.
    tally.brightness[Brightness(value < colors.size() ? colors[value] : 0)] += values_[value];
  }
  return tally;
}

}  // namespace pixtrace
