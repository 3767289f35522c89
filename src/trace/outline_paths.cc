#include "trace/outline_paths.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "base/run_error.h"

namespace pixtrace {

namespace {

// Headings in anticlockwise order: a left turn adds 1, a right turn takes 1.
enum Heading : int { east, north, west, south };
constexpr int32_t kStepX[4] = {1, 0, -1, 0};
constexpr int32_t kStepY[4] = {0, 1, 0, -1};

// The two cells ahead of a corner (x, y) for each heading, as offsets of
// row and column from (y, x): on the heading's left and on its right.
struct Offset {
  int32_t row;
  int32_t column;
};
constexpr Offset kAheadLeft[4] = {{0, 0}, {0, -1}, {-1, -1}, {-1, 0}};
constexpr Offset kAheadRight[4] = {{-1, 0}, {0, 0}, {0, -1}, {-1, -1}};

bool Inside(int32_t row, int32_t column, int32_t width, int32_t height) {
  return static_cast<uint32_t>(row - 1) < static_cast<uint32_t>(height) &&
         static_cast<uint32_t>(column) < static_cast<uint32_t>(width);
}

// The rightward stretches already walked, by their left ends. Every outline
// has such stretches, and each runs along one whole run of upper edges of
// drawn cells (no other edge meets the corners inside the run), so its left
// end names it. The scan for starts goes up row by row, and an outline it
// starts has no stretch below its start: the stretches of the corner row
// being scanned are kept as bits, those of the rows above as lists of
// columns, each made bits when the scan reaches its row. So the memory
// follows the outlines ahead of the scan, not the picture's size.
class WalkedStretches {
 public:
  WalkedStretches(int32_t width, int32_t height)
      : ahead_(static_cast<std::size_t>(height) + 2),
        row_((static_cast<std::size_t>(width) + 63) / 64 + 1) {}

  // The scan comes to corner row y, above the rows before.
  void StartRow(int32_t y) {
    std::fill(row_.begin(), row_.end(), 0);
    std::vector<int32_t>& ahead = ahead_[static_cast<std::size_t>(y)];
    for (const int32_t x : ahead) Set(x);
    std::vector<int32_t>().swap(ahead);
    y_ = y;
  }
  // A stretch walked from its left end `at`, in the scan's row or above.
  void Add(CellCorner at) {
    if (at.y == y_) {
      Set(at.x);
    } else {
      ahead_[static_cast<std::size_t>(at.y)].push_back(at.x);
    }
  }
  // The scan's row, column x at bit x % 64 of word x / 64.
  const uint64_t* Row() const { return row_.data(); }
  bool Has(int32_t x) const { return (row_[static_cast<std::size_t>(x) / 64] >> (x % 64)) & 1; }

 private:
  void Set(int32_t x) { row_[static_cast<std::size_t>(x) / 64] |= uint64_t{1} << (x % 64); }

  std::vector<std::vector<int32_t>> ahead_;  // by corner row
  std::vector<uint64_t> row_;
  int32_t y_ = 0;
};

class ByteCells {
 public:
  ByteCells(const MarkGrid& grid, int32_t width, int32_t height)
      : width_(width),
        height_(height),
        stride_(static_cast<std::size_t>(grid.lastColumn()) + 1),
        origin_(grid.RowData(0)) {}

  bool Drawn(int32_t row, int32_t column) const {
    return Inside(row, column, width_, height_) && RowOf(row)[column] != 0;
  }

  // The first column from `from` on where a run of upper edges of `row`
  // begins (its cell drawn, the one above not, and not so the cell before
  // it) that is not walked yet; width if none.
  int32_t NextStart(int32_t row, int32_t from, const WalkedStretches& walked) const {
    const MarkGrid::Cell* cells = RowOf(row);
    const MarkGrid::Cell* above = row < height_ ? RowOf(row + 1) : nullptr;
    const auto upper = [&](int32_t c) {
      return c >= 0 && cells[c] != 0 && (above == nullptr || above[c] == 0);
    };
    for (int32_t c = from; c < width_; ++c) {
      uint64_t eight;
      if (c + 8 <= width_ && (std::memcpy(&eight, cells + c, sizeof eight), eight == 0)) {
        c += 7;  // most cells are not drawn: eight at a time
        continue;
      }
      if (upper(c) && !upper(c - 1) && !walked.Has(c)) return c;
    }
    return width_;
  }

 private:
  const MarkGrid::Cell* RowOf(int32_t row) const {
    return origin_ + static_cast<std::size_t>(row) * stride_;
  }

  int32_t width_;
  int32_t height_;
  std::size_t stride_;
  const MarkGrid::Cell* origin_;
};

class PackedCells {
 public:
  PackedCells(const PackedMarks& marks, int32_t width, int32_t height)
      : width_(width), height_(height), words_(marks.wordsPerRow()), origin_(marks.Row(0)) {}

  bool Drawn(int32_t row, int32_t column) const {
    return Inside(row, column, width_, height_) &&
           ((RowOf(row)[static_cast<std::size_t>(column) / 64] >> (column % 64)) & 1);
  }

  // As ByteCells::NextStart, a word of 64 cells at a time.
  int32_t NextStart(int32_t row, int32_t from, const WalkedStretches& walked) const {
    if (from >= width_) return width_;
    const uint64_t* cells = RowOf(row);
    const uint64_t* above = row < height_ ? RowOf(row + 1) : nullptr;
    const uint64_t* done = walked.Row();
    const auto upper = [&](std::size_t w) { return cells[w] & ~(above != nullptr ? above[w] : 0); };
    // Run starts: upper edges whose left neighbour (the word before's top
    // bit, for bit 0) is none.
    const auto starts = [&](std::size_t w) {
      const uint64_t edges = upper(w);
      if (edges == 0) return uint64_t{0};
      const uint64_t before = (edges << 1) | (w > 0 ? upper(w - 1) >> 63 : 0);
      return edges & ~before & ~done[w];
    };
    std::size_t w = static_cast<std::size_t>(from) / 64;
    uint64_t bits = starts(w) & (~uint64_t{0} << (from % 64));
    while (bits == 0) {
      ++w;
      if (w * 64 >= static_cast<std::size_t>(width_)) return width_;
      bits = starts(w);
    }
    const auto column = static_cast<int64_t>(w * 64) + std::countr_zero(bits);
    return static_cast<int32_t>(std::min<int64_t>(column, width_));
  }

 private:
  const uint64_t* RowOf(int32_t row) const {
    return origin_ + static_cast<std::size_t>(row) * words_;
  }

  int32_t width_;
  int32_t height_;
  std::size_t words_;
  const uint64_t* origin_;
};

// One outline from `start`, the left end of an upper edge not yet walked,
// heading east with the drawn cell on the right. At each corner the way on
// is the only edge out of it with a drawn cell on its right, except where
// two drawn cells meet at the corner only: there the outline turns right,
// round the cell it has followed.
template <class Cells>
void Walk(const Cells& cells, WalkedStretches& walked, CellCorner start,
          std::vector<CellCorner>& corners) {
  corners.clear();
  corners.push_back(start);
  walked.Add(start);
  CellCorner at = start;
  int heading = east;
  for (;;) {
    at.x += kStepX[heading];
    at.y += kStepY[heading];
    const Offset right = kAheadRight[heading];
    int next = (heading + 3) & 3;
    if (cells.Drawn(at.y + right.row, at.x + right.column)) {
      const Offset left = kAheadLeft[heading];
      next = cells.Drawn(at.y + left.row, at.x + left.column) ? (heading + 1) & 3 : heading;
    }
    if (next == east && at == start) return;
    if (next == east && heading != east) walked.Add(at);
    if (next != heading) corners.push_back(at);
    heading = next;
  }
}

template <class Cells>
void TraceAll(const Cells& cells, int32_t width, int32_t height, const OutlineSink& sink) {
  WalkedStretches walked(width, height);
  std::vector<CellCorner> corners;
  for (int32_t row = 1; row <= height; ++row) {
    walked.StartRow(row + 1);  // the corners above the row's cells
    for (int32_t c = cells.NextStart(row, 0, walked); c < width;
         c = cells.NextStart(row, c + 1, walked)) {
      Walk(cells, walked, CellCorner{c, row + 1}, corners);
      sink(corners);
    }
  }
}

}  // namespace

void TraceOutlines(const MarkGrid& grid, int32_t width, int32_t height, const OutlineSink& sink) {
  if (width < 1 || height < 1) return;
  if (height > grid.lastRow() || width - 1 > grid.lastColumn())
    RaiseError(ErrorNumber::subscriptOutOfRange);
  TraceAll(ByteCells(grid, width, height), width, height, sink);
}

void TraceOutlines(const PackedMarks& marks, int32_t width, int32_t height,
                   const OutlineSink& sink) {
  if (width < 1 || height < 1) return;
  if (height > marks.lastRow() || width - 1 > marks.lastColumn())
    RaiseError(ErrorNumber::subscriptOutOfRange);
  TraceAll(PackedCells(marks, width, height), width, height, sink);
}

}  // namespace pixtrace
