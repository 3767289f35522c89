#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bitmap/picture_source.h"
#include "picture/drawn_tally.h"
#include "picture/selection.h"

namespace pixtrace {

// A bitmap of 1, 4 or 8 bits drawn by a selection of its colour table: its
// own stored rows, each pixel value replaced by 1 where the rule draws it
// and 0 where not, so the pixel phase draws value 1 in the bitmap's own
// geometry, memory mode and faults.
class RemappedPicture final : public PictureSource {
 public:
  RemappedPicture(PictureSource& bitmap, const DrawRule& rule);

  const BitmapGeometry& geometry() const override { return bitmap_.geometry(); }
  const ColorTable& colorTable() const override { return bitmap_.colorTable(); }
  std::span<const unsigned char> ReadRowBytes(std::size_t most) override;

  // The pixels inside the width seen so far; also once the bitmap is gone.
  DrawnTally Tally() const;

 private:
  PictureSource& bitmap_;
  std::vector<uint32_t> colors_;             // the colour table, kept for Tally
  std::array<unsigned char, 256> byteOf_{};  // each stored byte's remapped byte
  std::array<uint8_t, 256> drawn_{};
  std::vector<unsigned char> piece_;
  int64_t rowOffset_ = 0;              // the next byte's place in its stored row
  std::array<int64_t, 256> values_{};  // pixels inside the width, by value
};

// `bitmap` remapped by `rule`, owning it: for another pass over its rows.
std::unique_ptr<PictureSource> RemappedOwning(std::unique_ptr<PictureSource> bitmap,
                                              const DrawRule& rule);

}  // namespace pixtrace
