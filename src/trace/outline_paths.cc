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

// The upper edges of drawn cells already walked, one bit per cell. Every
// outline has such edges (they are its rightward stretches), so they are
// all the scan for starts needs to know.
class WalkedEdges {
 public:
  WalkedEdges(int32_t width, int32_t height) {
    bits_.Create(height, width - 1);
    origin_ = bits_.Row(0);
    words_ = bits_.wordsPerRow();
  }
  const uint64_t* Row(int32_t row) const {
    return origin_ + static_cast<std::size_t>(row) * words_;
  }
  bool Get(int32_t row, int32_t column) const {
    return (Row(row)[static_cast<std::size_t>(column) / 64] >> (column % 64)) & 1;
  }
  void Set(int32_t row, int32_t column) {
    origin_[static_cast<std::size_t>(row) * words_ + static_cast<std::size_t>(column) / 64] |=
        uint64_t{1} << (column % 64);
  }

 private:
  PackedMarks bits_;
  uint64_t* origin_ = nullptr;
  std::size_t words_ = 0;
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

  // The first column from `from` on whose cell in `row` is drawn, the cell
  // above it not, and its upper edge not yet walked; width if none.
  int32_t NextStart(int32_t row, int32_t from, const WalkedEdges& walked) const {
    const MarkGrid::Cell* cells = RowOf(row);
    const MarkGrid::Cell* above = row < height_ ? RowOf(row + 1) : nullptr;
    for (int32_t c = from; c < width_; ++c) {
      uint64_t eight;
      if (c + 8 <= width_ && (std::memcpy(&eight, cells + c, sizeof eight), eight == 0)) {
        c += 7;  // most cells are not drawn: eight at a time
        continue;
      }
      if (cells[c] != 0 && (above == nullptr || above[c] == 0) && !walked.Get(row, c)) return c;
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
  int32_t NextStart(int32_t row, int32_t from, const WalkedEdges& walked) const {
    if (from >= width_) return width_;
    const uint64_t* cells = RowOf(row);
    const uint64_t* above = row < height_ ? RowOf(row + 1) : nullptr;
    const uint64_t* done = walked.Row(row);
    // The walked bits are read only under an upper edge, so that their
    // pages are touched only where the picture has edges.
    const auto edges = [&](std::size_t w) {
      const uint64_t upper = cells[w] & ~(above != nullptr ? above[w] : 0);
      return upper != 0 ? upper & ~done[w] : 0;
    };
    std::size_t w = static_cast<std::size_t>(from) / 64;
    uint64_t bits = edges(w) & (~uint64_t{0} << (from % 64));
    while (bits == 0) {
      ++w;
      if (w * 64 >= static_cast<std::size_t>(width_)) return width_;
      bits = edges(w);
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
void Walk(const Cells& cells, WalkedEdges& walked, CellCorner start,
          std::vector<CellCorner>& corners) {
  corners.clear();
  corners.push_back(start);
  CellCorner at = start;
  int heading = east;
  for (;;) {
    if (heading == east) walked.Set(at.y - 1, at.x);
    at.x += kStepX[heading];
    at.y += kStepY[heading];
    const Offset right = kAheadRight[heading];
    int next = (heading + 3) & 3;
    if (cells.Drawn(at.y + right.row, at.x + right.column)) {
      const Offset left = kAheadLeft[heading];
      next = cells.Drawn(at.y + left.row, at.x + left.column) ? (heading + 1) & 3 : heading;
    }
    if (next == east && at == start) return;
    if (next != heading) corners.push_back(at);
    heading = next;
  }
}

template <class Cells>
void TraceAll(const Cells& cells, int32_t width, int32_t height, const OutlineSink& sink) {
  WalkedEdges walked(width, height);
  std::vector<CellCorner> corners;
  for (int32_t row = 1; row <= height; ++row) {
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
