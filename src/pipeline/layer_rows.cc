/*
 * Makes each layer's final cells row by row from a single pass over the stored rows. Next reads
 * ahead as far as the widest spread reaches, and ReadRow packs each new row into the layers' ring
 * windows, mirrored where asked. Next then spreads or copies the windows into the final rows and
 * clips these last. A final row is overwritten by the following Next, so it must be used before
 * that call.
 */
#include "pipeline/layer_rows.h"

#include <algorithm>

#include "base/run_error.h"
#include "bitmap/row_pieces.h"
#include "trace/mirror_row.h"
#include "trace/packed_row.h"

namespace pixtrace {

namespace {

// The bits of a byte in reverse order: the packed pixels' first (high) bit
// becomes the row's first column.
constexpr std::array<uint8_t, 256> MakeReversedBytes() {
  std::array<uint8_t, 256> reversed{};
  for (int b = 0; b < 256; ++b) {
    int r = 0;
    // Bit i moves to bit 7 - i: 0xD0 (11010000) becomes 0x0B (00001011).
    for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1) << (7 - i);
    reversed[static_cast<std::size_t>(b)] = static_cast<uint8_t>(r);
  }
  return reversed;
}
constexpr auto kReversedBytes = MakeReversedBytes();

}  // namespace

LayerRows::LayerRows(std::span<const LayerPlan> plans, const std::vector<bool>& wanted,
                     int32_t width, int32_t height, double scaleX, double scaleY)
    : plans_(plans), width_(width), height_(height), words_(WordsForColumns(width)) {
  layers_.resize(plans.size());
  for (std::size_t p = 0; p < plans.size(); ++p) {
    if (!wanted[p]) continue;
    layers_[p].made = true;
    // The clipping layer is made even if not wanted itself, since its final cells are needed for
    // the clip.
    if (plans[p].clippedBy >= 0) layers_[Index(plans[p].clippedBy)].made = true;
  }
  for (std::size_t p = 0; p < plans.size(); ++p) {
    Layer& layer = layers_[p];
    if (!layer.made || plans[p].spread == 0) continue;
    layer.spread = std::make_unique<CellSpread>(plans[p].spread, scaleX, scaleY, width, height);
    reach_ = std::max(reach_, layer.spread->rowReach());
  }
  // With a reach of 2 the ring has 5 rows: reading row 8 for row 6 overwrites row 3, while rows
  // 4..8 stay.
  ringRows_ = 2 * reach_ + 1;
  for (Layer& layer : layers_) {
    if (!layer.made) continue;
    layer.window.assign(static_cast<std::size_t>(ringRows_) * words_, 0);
    layer.final.assign(words_, 0);
  }
  decoded_.index.resize(static_cast<std::size_t>(std::max(width, 0)));
  packed_.resize(words_ * 8);
}

void LayerRows::ReadRow(RowSource& rows) {
  const BitmapGeometry& geometry = rows.geometry;
  const int32_t bits = geometry.bitsPerPixel;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
    RaiseError(ErrorNumber::illegalFunctionCall);
  // Checked before unpacking, so that no column is looked up beyond the pixels a stored row holds.
  if (width_ > geometry.rowPixels) RaiseError(ErrorNumber::subscriptOutOfRange);
  stored_.resize(static_cast<std::size_t>(std::max(geometry.bytesPerRow, 0)));
  std::size_t at = 0;
  ReadRowInPieces(rows, stored_.size(), [&](std::span<const unsigned char> piece) {
    std::copy(piece.begin(), piece.end(), stored_.begin() + static_cast<std::ptrdiff_t>(at));
    at += piece.size();
  });
  // A layer drawn by palette index takes its marks from the stored bytes
  // through a table; any other rule reads the decoded indices.
  if (marks_.empty()) {
    marks_.resize(layers_.size());
    for (std::size_t p = 0; p < layers_.size(); ++p)
      if (layers_[p].made && plans_[p].rule.by == DrawRule::By::index)
        marks_[p].emplace(plans_[p].rule, bits);
  }
  bool decoded = false;
  for (std::size_t p = 0; p < layers_.size(); ++p) {
    Layer& layer = layers_[p];
    if (!layer.made) continue;
    uint64_t* row = Slot(layer, read_);
    if (marks_[p]) {
      marks_[p]->Pack(stored_, width_, std::span<uint64_t>(row, words_));
    } else {
      // Decoded at most once a row, however many layers share the indices.
      if (!decoded) Decode(bits);
      decoded = true;
      PackDrawnRow(plans_[p].rule, decoded_, width_, packed_);
      for (std::size_t w = 0; w < words_; ++w) {
        uint64_t word = 0;
        // Byte 7 goes in first and ends highest, so byte 0 fills the low bits and column x lands
        // on bit x % 64.
        for (int k = 7; k >= 0; --k) word = (word << 8) | kReversedBytes[packed_[w * 8 + k]];
        row[w] = word;
      }
    }
    if (plans_[p].mirrored) MirrorRow(std::span<uint64_t>(row, words_), width_);
  }
}

void LayerRows::Decode(int32_t bits) {
  // Slot 0 of a byte is its highest-order bits.
  const int mask = (1 << bits) - 1;
  for (int32_t x = 0; x < width_; ++x) {
    const auto bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
    // At 4 bits, column 0 gives shift 4 (the high half) and column 1 gives shift 0.
    const int shift = 8 - bits - static_cast<int>(bit % 8);
    decoded_.index[static_cast<std::size_t>(x)] =
        static_cast<uint8_t>((stored_[bit / 8] >> shift) & mask);
  }
}

int32_t LayerRows::Next(RowSource& rows) {
  const int32_t row = ++made_;
  // With a reach of 2 and height 10, row 1 reads rows 1..3, row 2 only row 4, and rows 9 and 10
  // read nothing more.
  while (read_ < std::min(row + reach_, height_)) {
    ++read_;
    ReadRow(rows);
  }
  for (Layer& layer : layers_) {
    if (!layer.made) continue;
    if (!layer.spread) {
      std::copy_n(Slot(layer, row), words_, layer.final.begin());
      continue;
    }
    const int32_t reach = layer.spread->rowReach();
    pointers_.clear();
    // A layer's own reach may be smaller than reach_. Rows above or below the picture are passed
    // as null pointers, keeping the row being made in the middle of the list.
    for (int32_t at = row - reach; at <= row + reach; ++at)
      pointers_.push_back(at >= 1 && at <= height_ ? Slot(layer, at) : nullptr);
    layer.spread->Apply(pointers_, layer.final);
  }
  // The clipping layers are never clipped themselves: their rows are final.
  for (std::size_t p = 0; p < layers_.size(); ++p) {
    Layer& layer = layers_[p];
    // Clipping waits until every layer's final row is made, so a plan may be clipped by one that
    // comes after it.
    if (layer.made && plans_[p].clippedBy >= 0)
      layer.clipped += ClipRow(layer.final, layers_[Index(plans_[p].clippedBy)].final);
  }
  return row;
}

}  // namespace pixtrace
