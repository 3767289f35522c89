#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bitmap/picture_source.h"
#include "model/bitmap_geometry.h"
#include "picture/picture_reader.h"
#include "picture/selection.h"
#include "picture/twin_rows.h"

namespace pixtrace {

// The stored rows of a picture drawn by several rules at once, as an 8-bit
// bottom-up BMP holds them: bit i of a pixel's value is set where rule i
// draws it. So one pass draws every layer of a run by layers, each by its
// own selection (IndexRuleOfBit), whatever the picture's format. Each rule
// reads the picture through a twin of its own (twin_rows.h).
class RuleSetRows final : public PictureSource {
 public:
  static constexpr std::size_t kMostRules = 8;

  // At most kMostRules rules.
  RuleSetRows(const PictureOpener& open, std::size_t bandBytes, std::span<const DrawRule> rules);

  const BitmapGeometry& geometry() const override { return geometry_; }
  const ColorTable& colorTable() const override { return table_; }
  std::span<const unsigned char> ReadRowBytes(std::size_t most) override;

 private:
  void MakeRow();

  std::vector<std::unique_ptr<TwinRows>> twins_;
  BitmapGeometry geometry_;
  ColorTable table_;
  std::vector<unsigned char> twinRow_, row_;
  std::size_t next_ = 0;  // the next byte of row_ to hand over
  int32_t made_ = 0;      // rows made
};

// The rule that draws the pixels whose value has bit `bit` set.
DrawRule IndexRuleOfBit(std::size_t bit);

}  // namespace pixtrace
