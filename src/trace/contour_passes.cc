#include "trace/contour_passes.h"

#include <cstring>

#include "base/run_error.h"

namespace pixtrace {

namespace {

using Cell = MarkGrid::Cell;

// Loop bounds are 64-bit so that width - 1 and the like never overflow; a
// position beyond 32 bits lies outside the grid as well.
bool InGrid(const MarkGrid& grid, int64_t row, int64_t column) {
  return row >= 0 && row <= grid.lastRow() && column >= 0 && column <= grid.lastColumn();
}

Cell GetAt(const MarkGrid& grid, int64_t row, int64_t column) {
  if (!InGrid(grid, row, column)) RaiseError(ErrorNumber::subscriptOutOfRange);
  return grid.Get(static_cast<int32_t>(row), static_cast<int32_t>(column));
}

void IncrementAt(MarkGrid& grid, int64_t row, int64_t column) {
  if (!InGrid(grid, row, column)) RaiseError(ErrorNumber::subscriptOutOfRange);
  grid.Increment(static_cast<int32_t>(row), static_cast<int32_t>(column));
}

void ClearAt(MarkGrid& grid, int64_t row, int64_t column) {
  if (!InGrid(grid, row, column)) RaiseError(ErrorNumber::subscriptOutOfRange);
  grid.Set(static_cast<int32_t>(row), static_cast<int32_t>(column), 0);
}

// The eight neighbours in the order they are tested.
constexpr int kNeighbours[8][2] = {{0, 1},  {1, 1},   {1, 0},  {1, -1},
                                   {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

constexpr uint64_t kLowBits = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

uint64_t Load8(const Cell* cells) {
  uint64_t word;
  std::memcpy(&word, cells, sizeof word);
  return word;
}

bool HasZeroCell(uint64_t word) { return ((word - kLowBits) & ~word & kHighBits) != 0; }

void AddUndrawnNeighbours(const Cell* above, Cell* row, const Cell* below, int64_t c) {
  if (row[c] == 0) return;
  int undrawn = (row[c + 1] == 0) + (below[c + 1] == 0) + (below[c] == 0) + (below[c - 1] == 0) +
                (row[c - 1] == 0) + (above[c - 1] == 0) + (above[c] == 0) + (above[c + 1] == 0);
  row[c] = static_cast<Cell>(row[c] + undrawn);
}

// One inner row, columns 1..width-2. Eight cells at a time are passed over
// when all are undrawn, or when they and all their neighbours are drawn:
// neither case changes a cell.
void MarkInnerRow(const Cell* above, Cell* row, const Cell* below, int64_t width) {
  int64_t last = width - 2;
  int64_t c = 1;
  for (; c + 7 <= last; c += 8) {
    uint64_t cells = Load8(row + c);
    if (cells == 0) {
      // Long stretches of undrawn cells are passed over 32 at a time.
      while (c + 8 + 31 <= last && (Load8(row + c + 8) | Load8(row + c + 16) | Load8(row + c + 24) |
                                    Load8(row + c + 32)) == 0) {
        c += 32;
      }
      continue;
    }
    if (!HasZeroCell(cells) && row[c - 1] != 0 && row[c + 8] != 0 &&
        !HasZeroCell(Load8(above + c - 1)) && !HasZeroCell(Load8(above + c + 1)) &&
        !HasZeroCell(Load8(below + c - 1)) && !HasZeroCell(Load8(below + c + 1))) {
      continue;
    }
    for (int64_t k = c; k < c + 8; ++k) AddUndrawnNeighbours(above, row, below, k);
  }
  for (; c <= last; ++c) AddUndrawnNeighbours(above, row, below, c);
}

void ClearOnes(Cell* row, int64_t width) {
  for (int64_t c = 0; c < width; ++c) row[c] = row[c] == 1 ? 0 : row[c];
}

}  // namespace

bool ContourRangeFits(const MarkGrid& grid, int32_t width, int32_t height) {
  return width >= 1 && height >= 1 && height <= grid.lastRow() && width - 1 <= grid.lastColumn();
}

void MarkContourCellsChecked(MarkGrid& grid, int32_t width, int32_t height) {
  const int64_t w = width;
  const int64_t h = height;
  for (int64_t r = 1; r <= h; ++r) {
    if (GetAt(grid, r, 0) != 0) IncrementAt(grid, r, 0);
    if (GetAt(grid, r, w - 1) != 0) IncrementAt(grid, r, w - 1);
  }
  for (int64_t c = 0; c <= w - 1; ++c) {
    if (GetAt(grid, 1, c) != 0) IncrementAt(grid, 1, c);
    if (GetAt(grid, h, c) != 0) IncrementAt(grid, h, c);
  }
  for (int64_t r = 2; r <= h - 1; ++r) {
    for (int64_t c = 1; c <= w - 2; ++c) {
      if (GetAt(grid, r, c) == 0) continue;
      for (const auto& step : kNeighbours) {
        if (GetAt(grid, r + step[0], c + step[1]) == 0) IncrementAt(grid, r, c);
      }
    }
  }
  for (int64_t r = 1; r <= h; ++r) {
    for (int64_t c = 0; c <= w - 1; ++c) {
      if (GetAt(grid, r, c) == 1) ClearAt(grid, r, c);
    }
  }
}

void MarkContourCellsFast(MarkGrid& grid, int32_t width, int32_t height) {
  if (!ContourRangeFits(grid, width, height)) RaiseError(ErrorNumber::subscriptOutOfRange);
  const int64_t w = width;
  // The range was checked once; the rows are reached by their stride.
  Cell* origin = grid.RowData(0);
  const std::size_t stride = static_cast<std::size_t>(grid.lastColumn()) + 1;
  auto rowAt = [origin, stride](int32_t r) {
    return origin + static_cast<std::size_t>(r) * stride;
  };
  for (int32_t r = 1; r <= height; ++r) {
    Cell* row = rowAt(r);
    if (row[0] != 0) ++row[0];
    if (row[w - 1] != 0) ++row[w - 1];
  }
  Cell* bottom = rowAt(1);
  Cell* top = rowAt(height);
  for (int64_t c = 0; c < w; ++c) {
    if (bottom[c] != 0) ++bottom[c];
    if (top[c] != 0) ++top[c];
  }
  // The inner pass reads rows r-1..r+1, so row r is cleared as soon as the
  // inner pass has done row r+1: each row is cleared while still in cache.
  for (int32_t r = 1; r <= height; ++r) {
    if (w >= 3 && r <= height - 2) MarkInnerRow(rowAt(r), rowAt(r + 1), rowAt(r + 2), w);
    ClearOnes(rowAt(r), w);
  }
}

}  // namespace pixtrace
