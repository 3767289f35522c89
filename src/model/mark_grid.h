#pragma once

#include <cstddef>
#include <cstdint>

#include "base/run_error.h"
#include "model/grid_memory.h"
#include "os/zeroed_pages.h"

namespace pixtrace {

// The grid of marks, rows 0..lastRow and columns 0..lastColumn. Its cells
// hold 0..9 (a pixel mark, then a contour count), so one byte each is enough.
// Every access is checked: outside the grid is error 9.
class MarkGrid {
 public:
  using Cell = uint8_t;

  // Replaces the grid by a new one with every cell 0. An upper bound above
  // 32767 or below 0 is error 9; memory that cannot be had is error 7.
  void Create(int32_t lastRow, int32_t lastColumn);
  // Replaces the grid by row 0 alone, columns 0..lastColumn, every cell 0,
  // whatever the width (the rows of a picture beyond the 16-bit bounds, one
  // at a time). A bound below 0 is error 9; memory that cannot be had is
  // error 7.
  void CreateOneRow(int32_t lastColumn);
  bool exists() const { return columns_ > 0; }
  int32_t lastRow() const { return rows_ - 1; }
  int32_t lastColumn() const { return columns_ - 1; }

  bool Contains(int32_t row, int32_t column) const {
    return row >= 0 && row < rows_ && column >= 0 && column < columns_;
  }
  Cell Get(int32_t row, int32_t column) const {
    if (!Contains(row, column)) RaiseError(ErrorNumber::subscriptOutOfRange);
    return cells()[Index(row, column)];
  }
  void Set(int32_t row, int32_t column, Cell value) {
    if (!Contains(row, column)) RaiseError(ErrorNumber::subscriptOutOfRange);
    cells()[Index(row, column)] = value;
  }
  void Increment(int32_t row, int32_t column) {
    if (!Contains(row, column)) RaiseError(ErrorNumber::subscriptOutOfRange);
    ++cells()[Index(row, column)];
  }
  // The cells of one row, for loops that have checked their column range
  // against the grid once.
  Cell* RowData(int32_t row) {
    if (row < 0 || row >= rows_) RaiseError(ErrorNumber::subscriptOutOfRange);
    return cells() + Index(row, 0);
  }
  const Cell* RowData(int32_t row) const {
    if (row < 0 || row >= rows_) RaiseError(ErrorNumber::subscriptOutOfRange);
    return cells() + Index(row, 0);
  }

 private:
  std::size_t Index(int32_t row, int32_t column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column);
  }

  Cell* cells() const { return static_cast<Cell*>(cells_.data()); }

  int32_t rows_ = 0;
  int32_t columns_ = 0;
  // Zeroed pages: those of a large grid cost nothing until they are written.
  ZeroedPages cells_;
};

}  // namespace pixtrace
