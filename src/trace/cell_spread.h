#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pixtrace {

// Grows or shrinks the drawn cells of a layer by a distance in the layout,
// one packed row (packed_row.h) at a time from a window of rows around it.
// The cell of column c and row r has its centre at (c * scaleX, r * scaleY).
// Grown, a cell of the picture is drawn when its centre lies within the
// distance of the centre of a drawn cell; shrunk (a negative distance), when
// every cell whose centre lies within the distance's size of its centre is
// drawn, the cells outside the picture counting as not drawn. "Within"
// allows for the single precision of the scales: a distance of exactly k
// cells reaches the k-th cell.
class CellSpread {
 public:
  CellSpread(double distance, double scaleX, double scaleY, int32_t width, int32_t height);

  // How many rows above and below a row its cell depends on.
  int32_t rowReach() const { return static_cast<int32_t>(columnReach_.size()) - 1; }
  bool grows() const { return grows_; }

  // Row `out` from `window`: 2 * rowReach() + 1 rows, the row below by
  // rowReach() first, the row itself in the middle; null for a row outside
  // the picture.
  void Apply(std::span<const uint64_t* const> window, std::span<uint64_t> out);

 private:
  // `row` spread along itself by `reach` columns each way, into spread_.
  void SpreadAlong(const uint64_t* row, int32_t reach);

  bool grows_;
  int32_t width_;
  std::size_t words_;
  std::vector<int32_t> columnReach_;  // per row offset 0..rowReach
  std::vector<uint64_t> spread_, shifted_;
};

}  // namespace pixtrace
