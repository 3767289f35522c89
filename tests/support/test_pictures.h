#pragma once

// Pictures for the contour tests, written as lines of text with the highest
// row first (as the picture looks): '#' is a drawn cell (1), '.' an undrawn
// one (0), a digit a cell of that value.

#include <cstdint>
#include <string>
#include <vector>

#include "model/mark_grid.h"
#include "model/packed_marks.h"

namespace pixtrace::test {

using Picture = std::vector<std::string>;

inline MarkGrid::Cell CellOf(char symbol) {
  if (symbol == '#') return 1;
  if (symbol == '.') return 0;
  return static_cast<MarkGrid::Cell>(symbol - '0');
}

// Fills rows 1..height and columns 0..width-1 from `picture`; the grid must
// exist and be large enough.
inline void Draw(MarkGrid& grid, const Picture& picture) {
  const int32_t height = static_cast<int32_t>(picture.size());
  for (int32_t i = 0; i < height; ++i) {
    const std::string& line = picture[static_cast<std::size_t>(i)];
    for (std::size_t c = 0; c < line.size(); ++c) {
      grid.Set(height - i, static_cast<int32_t>(c), CellOf(line[c]));
    }
  }
}

// A grid for a picture: rows 0..height, columns 0..width + fill.
inline MarkGrid GridOf(const Picture& picture, int32_t fill = 3) {
  MarkGrid grid;
  const int32_t width = picture.empty() ? 0 : static_cast<int32_t>(picture[0].size());
  grid.Create(static_cast<int32_t>(picture.size()), width + fill);
  Draw(grid, picture);
  return grid;
}

// The values of rows 1..height and columns 0..width-1, highest row first.
inline Picture Values(const MarkGrid& grid, int32_t width, int32_t height) {
  Picture values;
  for (int32_t r = height; r >= 1; --r) {
    std::string line;
    for (int32_t c = 0; c < width; ++c) {
      line += static_cast<char>('0' + grid.Get(r, c));
    }
    values.push_back(line);
  }
  return values;
}

// A grid of the same size with the same cells.
inline MarkGrid CopyOf(const MarkGrid& grid) {
  MarkGrid copy;
  copy.Create(grid.lastRow(), grid.lastColumn());
  for (int32_t r = 0; r <= grid.lastRow(); ++r) {
    for (int32_t c = 0; c <= grid.lastColumn(); ++c) copy.Set(r, c, grid.Get(r, c));
  }
  return copy;
}

// Every cell of the grid, row 0 and the fill columns included.
inline std::vector<MarkGrid::Cell> AllCells(const MarkGrid& grid) {
  std::vector<MarkGrid::Cell> cells;
  for (int32_t r = 0; r <= grid.lastRow(); ++r) {
    for (int32_t c = 0; c <= grid.lastColumn(); ++c) cells.push_back(grid.Get(r, c));
  }
  return cells;
}

// Packed marks of the cells of `grid` that are not 0, rows 1..height and
// columns 0..width-1.
inline void SetBit(PackedMarks& marks, int32_t row, int32_t column) {
  marks.Row(row)[static_cast<std::size_t>(column) / 64] |= uint64_t{1} << (column % 64);
}

inline PackedMarks PackedOf(const MarkGrid& grid, int32_t width, int32_t height) {
  PackedMarks marks;
  marks.Create(grid.lastRow(), grid.lastColumn());
  for (int32_t r = 1; r <= height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      if (grid.Get(r, c) != 0) SetBit(marks, r, c);
    }
  }
  return marks;
}

}  // namespace pixtrace::test
