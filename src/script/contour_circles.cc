#include "script/contour_circles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/run_error.h"
#include "script/circle_lines.h"

namespace pixtrace {

namespace {

using Cell = MarkGrid::Cell;

// Circles come column by column, but the grid is stored row by row: it is
// read in bands of this many columns, row by row, collecting each column's
// rows before the band is written in column order.
constexpr int kBandColumns = 64;

uint64_t Load8(const Cell* cells) {
  uint64_t word;
  std::memcpy(&word, cells, sizeof word);
  return word;
}

// Whether the `count` cells are all 0, eight at a time.
bool AllZero(const Cell* cells, int count) {
  uint64_t any = 0;
  int i = 0;
  for (; i + 8 <= count; i += 8) any |= Load8(cells + i);
  for (; i < count; ++i) any |= cells[i];
  return any == 0;
}

// The columns 0..columns-1, whose rows 1..height all lie inside the grid.
// The range is checked once; the rows are then reached by their stride.
void WriteBands(const MarkGrid& grid, int32_t columns, int32_t height, CircleLines& lines) {
  if (height > grid.lastRow() || columns - 1 > grid.lastColumn()) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  const Cell* origin = grid.RowData(0);
  const std::size_t stride = static_cast<std::size_t>(grid.lastColumn()) + 1;
  std::array<std::vector<int32_t>, kBandColumns> rows;
  for (int32_t first = 0; first < columns; first += kBandColumns) {
    const int count = static_cast<int>(std::min<int64_t>(kBandColumns, int64_t{columns} - first));
    for (auto& list : rows) list.clear();
    const Cell* cells = origin + stride + static_cast<std::size_t>(first);
    for (int32_t r = 1; r <= height; ++r, cells += stride) {
      // Most of a band's rows hold no contour cell at all.
      if (AllZero(cells, count)) continue;
      int i = 0;
      for (; i + 8 <= count; i += 8) {
        if (Load8(cells + i) == 0) continue;
        for (int k = i; k < i + 8; ++k) {
          if (cells[k] != 0) rows[k].push_back(r);
        }
      }
      for (; i < count; ++i) {
        if (cells[i] != 0) rows[i].push_back(r);
      }
    }
    for (int i = 0; i < count; ++i) {
      if (rows[i].empty()) continue;
      lines.StartColumn(first + i);
      for (int32_t r : rows[i]) lines.Write(r);
    }
  }
}

}  // namespace

void WriteContourCircles(ScriptFile& out, const MarkGrid& grid, int32_t width, int32_t height,
                         const RunSettings& settings) {
  WriteContourOpening(out);
  if (width < 1 || height < 1) return;
  CircleLines lines(out, settings.scaleX, settings.scaleY, settings.shift);

  if (height > grid.lastRow()) {
    // Column 0 runs into the first row outside the grid: error 9 there,
    // after the circles of the rows before it.
    for (int32_t c = 0; c <= width - 1; ++c) {
      bool started = false;
      for (int32_t r = 1; r <= height; ++r) {
        if (grid.Get(r, c) == 0) continue;
        if (!started) lines.StartColumn(c);
        started = true;
        lines.Write(r);
      }
    }
    return;
  }
  const int32_t fitting = std::min(width - 1, grid.lastColumn()) + 1;
  WriteBands(grid, fitting, height, lines);
  // The first column outside the grid is error 9.
  if (fitting < width) grid.Get(1, fitting);
}

}  // namespace pixtrace
