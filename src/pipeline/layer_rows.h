#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "bitmap/row_source.h"
#include "picture/selection.h"
#include "pipeline/layer_plan.h"
#include "pipeline/stored_row_marks.h"
#include "trace/cell_spread.h"

namespace pixtrace {

// The final cells of a run's layers, row by row, from one pass over the
// stored rows: each layer's drawn pixels packed from the stored bytes,
// mirrored, grown or shrunk, and clipped. It keeps a window of rows per
// layer, as many as the widest grow or shrink needs (2 * reach + 1), not the
// picture.
class LayerRows {
 public:
  // Only the plans marked in `wanted` (and those they are clipped by) are
  // made. The scales give the cells' distances.
  LayerRows(std::span<const LayerPlan> plans, const std::vector<bool>& wanted, int32_t width,
            int32_t height, double scaleX, double scaleY);

  // The next row, 1..height in turn: reads the stored rows it needs from
  // `rows` and returns its number.
  int32_t Next(RowSource& rows);
  // Plan `plan`'s cells of the row Next made (packed_row.h).
  std::span<const uint64_t> Final(int plan) const { return layers_[Index(plan)].final; }
  // The cells taken out of plan `plan` so far by its clip.
  int64_t Clipped(int plan) const { return layers_[Index(plan)].clipped; }

 private:
  struct Layer {
    bool made = false;
    std::unique_ptr<CellSpread> spread;
    std::vector<uint64_t> window;  // rows of the ring, wordsPerRow_ each
    std::vector<uint64_t> final;
    int64_t clipped = 0;
  };
  static std::size_t Index(int plan) { return static_cast<std::size_t>(plan); }
  uint64_t* Slot(Layer& layer, int32_t row) {
    return layer.window.data() + static_cast<std::size_t>(row % ringRows_) * words_;
  }
  void ReadRow(RowSource& rows);
  void Decode(int32_t bits);  // stored_ into decoded_

  std::span<const LayerPlan> plans_;
  int32_t width_, height_;
  std::size_t words_;
  int32_t reach_ = 0;  // the rows read ahead of the row made
  int32_t ringRows_ = 1;
  std::vector<Layer> layers_;
  int32_t made_ = 0;                                  // the last row made
  int32_t read_ = 0;                                  // the last row read
  std::vector<std::optional<StoredRowMarks>> marks_;  // per plan, by index only
  PixelRow decoded_;
  std::vector<unsigned char> stored_, packed_;
  std::vector<const uint64_t*> pointers_;
};

}  // namespace pixtrace
