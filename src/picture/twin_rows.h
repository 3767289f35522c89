#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "bitmap/picture_source.h"
#include "model/bitmap_geometry.h"
#include "picture/drawn_tally.h"
#include "picture/picture_reader.h"
#include "picture/selection.h"

namespace pixtrace {

// The header figures of the 1-bit bottom-up BMP of a picture W x H pixels:
// a 40-byte header and two colours, rows padded to 4 bytes.
BitmapGeometry TwinGeometry(int32_t width, int32_t height);

// The stored rows of a picture's 1-bit twin: the drawn pixels as a 1-bit
// bottom-up BMP of the same size holds them, bit 1 for a drawn pixel, high
// bit first, each row padded with 0 bits to 4 bytes, the first stored row
// the picture's bottom row. The unpacking reads them as the rows of that
// BMP, with value 1, so every format gives the script of its twin.
//
// The rows are decoded by passes over the picture, each from its first row
// (`open`). One pass keeps a band of at most `bandBytes` of packed rows; a
// picture whose rows come top row first (most formats) and that does not
// fit one band is read again for each band, from the bottom band up. So the
// memory stays within the band whatever the picture's height.
class TwinRows final : public PictureSource {
 public:
  // Opens the picture once for its facts.
  TwinRows(PictureOpener open, std::size_t bandBytes);

  // A pass over every row: the picture's brightness histogram (for
  // --threshold auto).
  Histogram CountBrightness();
  // The rule of the rows handed over; before the first is read.
  void SetRule(const DrawRule& rule) { rule_ = rule; }
  const PictureFacts& facts() const { return facts_; }
  const DrawnTally& tally() const { return tally_; }

  static int32_t RowBytes(int32_t width) { return (width + 31) / 32 * 4; }

  const BitmapGeometry& geometry() const override { return geometry_; }
  const ColorTable& colorTable() const override { return table_; }
  std::span<const unsigned char> ReadRowBytes(std::size_t most) override;

 private:
  // Makes the band start at twin row `first` (0: the bottom row).
  void LoadBand(int32_t first);
  void PackInto(const PixelRow& row, int32_t twinRow);
  int32_t TwinRowOf(int32_t fileRow) const {
    return facts_.topDown ? facts_.height - 1 - fileRow : fileRow;
  }

  PictureOpener open_;
  PictureFacts facts_;
  BitmapGeometry geometry_;
  ColorTable table_{{0x000000, 0xFFFFFF}};
  DrawnTally tally_;
  std::optional<DrawRule> rule_;
  std::size_t rowBytes_ = 0;
  int32_t bandRows_ = 1;
  int32_t bandFirst_ = 0;  // the band's first twin row
  int32_t bandCount_ = 0;  // rows in the band
  std::vector<unsigned char> band_;
  std::size_t next_ = 0;  // the next byte of the band to hand over
  // A picture stored bottom row first is read on by one pass.
  std::unique_ptr<PictureReader> stream_;
  int32_t streamRow_ = 0;  // the stream's next file row
};

}  // namespace pixtrace
