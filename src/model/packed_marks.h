#pragma once

#include <cstddef>
#include <cstdint>

#include "model/grid_memory.h"
#include "os/zeroed_pages.h"

namespace pixtrace {

// The marks of a 1-, 4- or 8-bit picture in whole-image mode, one bit per
// cell (set where the pixel has the filter value): rows 0..lastRow of
// lastColumn + 1 bits each, column c at bit c % 64 of word c / 64, and one
// more row after the last that stays 0. Every bit is 0 when
// the marks are created. The same picture as the byte grid, eight times
// smaller and read a word at a time.
class PackedMarks {
 public:
  // Replaces the marks by new ones, all 0. An upper bound above 32767 or
  // below 0 is error 9; memory that cannot be had is error 7 (as for the
  // byte grid).
  void Create(int32_t lastRow, int32_t lastColumn);
  int32_t lastRow() const { return rows_ - 1; }
  int32_t lastColumn() const { return columns_ - 1; }
  std::size_t wordsPerRow() const { return wordsPerRow_; }

  // The words of `row`, 0 .. lastRow + 1 (the row after the last is 0).
  uint64_t* Row(int32_t row) { return words() + Offset(row); }
  const uint64_t* Row(int32_t row) const { return words() + Offset(row); }
  bool Get(int32_t row, int32_t column) const {
    return (Row(row)[static_cast<std::size_t>(column) / 64] >> (column % 64)) & 1;
  }

 private:
  std::size_t Offset(int32_t row) const;

  uint64_t* words() const { return static_cast<uint64_t*>(words_.data()); }

  int32_t rows_ = 0;
  int32_t columns_ = 0;
  std::size_t wordsPerRow_ = 0;
  ZeroedPages words_;
};

}  // namespace pixtrace
