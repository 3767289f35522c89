/*
 * Merges several drawing rules into one 8-bit picture, made a row at a time. Each rule has its own
 * reader of the same picture, and MakeRow takes one 1-bit row from every reader in turn, so all of
 * them stay on the same row. ReadRowBytes hands out the merged row in pieces and has the next one
 * made once it is used up.
 */
#include "picture/rule_set_rows.h"

#include <algorithm>

namespace pixtrace {

// `rules` must not be empty, since the geometry comes from the first twin.
RuleSetRows::RuleSetRows(const PictureOpener& open, std::size_t bandBytes,
                         std::span<const DrawRule> rules) {
  // The twins' bands share the band the run allows.
  const std::size_t band =
      std::max<std::size_t>(1, bandBytes / std::max<std::size_t>(1, rules.size()));
  twins_.reserve(rules.size());
  for (const DrawRule& rule : rules) {
    twins_.push_back(std::make_unique<TwinRows>(open, band));
    twins_.back()->SetRule(rule);
  }
  const BitmapGeometry& twin = twins_.front()->geometry();
  geometry_ = twin;
  geometry_.bitsPerPixel = 8;
  geometry_.colorCount = 256;
  geometry_.pixelsPerByte = 1;
  // Rows are padded to a multiple of four bytes: a width of 10 gives 12.
  geometry_.bytesPerRow = (twin.width + 3) / 4 * 4;
  geometry_.rowPixels = geometry_.bytesPerRow;
  geometry_.dataOffset = 54 + 256 * 4;
  geometry_.dataSize =
      static_cast<float>(static_cast<int64_t>(geometry_.bytesPerRow) * geometry_.height);
  geometry_.fileSize = geometry_.dataOffset + geometry_.dataSize;
  for (uint32_t v = 0; v < 256; ++v) table_.colors.push_back(v == 0 ? 0xFFFFFF : 0);
  twinRow_.resize(static_cast<std::size_t>(twin.bytesPerRow));
  row_.resize(static_cast<std::size_t>(geometry_.bytesPerRow));
  // Marks the row as used up, so the first read makes one.
  next_ = row_.size();
}

void RuleSetRows::MakeRow() {
  std::fill(row_.begin(), row_.end(), 0);
  const auto width = static_cast<std::size_t>(geometry_.width);
  for (std::size_t t = 0; t < twins_.size(); ++t) {
    std::size_t at = 0;
    while (at < twinRow_.size()) {
      const std::span<const unsigned char> piece = twins_[t]->ReadRowBytes(twinRow_.size() - at);
      if (piece.empty()) break;
      std::copy(piece.begin(), piece.end(), twinRow_.begin() + static_cast<std::ptrdiff_t>(at));
      at += piece.size();
    }
    // Pixel 10 is in byte 1, shifted down by 5. Padding bytes stay 0.
    for (std::size_t x = 0; x < width; ++x)
      if ((twinRow_[x / 8] >> (7 - x % 8)) & 1) row_[x] |= static_cast<unsigned char>(1u << t);
  }
  next_ = 0;
  ++made_;
}

std::span<const unsigned char> RuleSetRows::ReadRowBytes(std::size_t most) {
  if (next_ == row_.size()) {
    if (made_ == geometry_.height) return {};
    MakeRow();
  }
  const std::size_t count = std::min(most, row_.size() - next_);
  // The piece points into row_, so its bytes change when the next row is made.
  const std::span<const unsigned char> piece(row_.data() + next_, count);
  next_ += count;
  return piece;
}

DrawRule IndexRuleOfBit(std::size_t bit) {
  DrawRule rule;
  rule.by = DrawRule::By::index;
  // Bit 1, for example, draws the values 2, 3, 6 and 7.
  for (std::size_t v = 0; v < rule.drawn.size(); ++v) rule.drawn[v] = (v >> bit) & 1;
  return rule;
}

}  // namespace pixtrace
