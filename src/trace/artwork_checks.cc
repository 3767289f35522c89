#include "trace/artwork_checks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace pixtrace {

namespace {

constexpr int32_t kBits = 64;
constexpr int64_t kNoLimit = int64_t{1} << 40;

std::size_t WordsFor(int32_t width) {
  return (static_cast<std::size_t>(width) + kBits - 1) / kBits;
}

// The fewest cells of `cellMm` each that reach `leastMm`: a run shorter is
// below the limit. Counted on, so the division's rounding decides nothing.
int64_t LeastCells(double cellMm, double leastMm) {
  if (!(leastMm > 0)) return 0;
  if (!(cellMm > 0)) return kNoLimit;
  auto cells = static_cast<int64_t>(std::min(std::ceil(leastMm / cellMm), double(kNoLimit)));
  while (cells > 1 && static_cast<double>(cells - 1) * cellMm >= leastMm) --cells;
  while (cells < kNoLimit && static_cast<double>(cells) * cellMm < leastMm) ++cells;
  return cells;
}

// By row, then column, then across before up.
inline bool Earlier(const CellRun& a, const CellRun& b) {
  if (a.row != b.row) return a.row < b.row;
  if (a.column != b.column) return a.column < b.column;
  return !a.vertical && b.vertical;
}

}  // namespace

double ArtworkFigures::Coverage() const {
  if (!anyDrawn()) return 0;
  const double box = (static_cast<double>(lastRow) - firstRow + 1) *
                     (static_cast<double>(lastColumn) - firstColumn + 1);
  return static_cast<double>(drawnCells) / box;
}

ArtworkChecks::ArtworkChecks(int32_t width, const ArtworkLimits& limits)
    : width_(std::max(width, 0)),
      limits_(limits),
      row_(WordsFor(width_), 0),
      previous_(WordsFor(width_), 0),
      runStart_(static_cast<std::size_t>(width_), 1) {
  strokes_.across.least = LeastCells(limits.cellWidthMm, limits.minFeatureMm);
  strokes_.up.least = LeastCells(limits.cellHeightMm, limits.minFeatureMm);
  gaps_.across.least = LeastCells(limits.cellWidthMm, limits.minGapMm);
  gaps_.up.least = LeastCells(limits.cellHeightMm, limits.minGapMm);
}

void ArtworkChecks::AddPackedRow(int32_t row, const uint64_t* words) {
  std::copy(words, words + row_.size(), row_.begin());
  AddRow(row);
}

void ArtworkChecks::AddCellRow(int32_t row, const uint8_t* cells) {
  std::fill(row_.begin(), row_.end(), 0);
  int32_t c = 0;
  // Eight cells at a time: the high bit of each non-zero byte, gathered
  // into the eight bits of the cells in column order.
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F, kHigh = 0x8080808080808080;
  // (The first cell is the lowest byte of the word read: little endian.)
  for (; std::endian::native == std::endian::little && c + 8 <= width_; c += 8) {
    uint64_t eight;
    std::memcpy(&eight, cells + c, sizeof eight);
    const uint64_t drawn = ((((eight & kLow7) + kLow7) | eight) & kHigh) >> 7;
    const uint64_t bits = (drawn * 0x0102040810204080) >> 56;
    row_[static_cast<std::size_t>(c) / kBits] |= bits << (c % kBits);
  }
  for (; c < width_; ++c)
    row_[static_cast<std::size_t>(c) / kBits] |= uint64_t{cells[c] != 0} << (c % kBits);
  AddRow(row);
}

inline void ArtworkChecks::Take(Kind& kind, Direction& direction, const CellRun& run) {
  if (direction.fewest == 0 || run.cells < direction.fewest ||
      (run.cells == direction.fewest && Earlier(run, direction.first))) {
    direction.fewest = run.cells;
    direction.first = run;
  }
  if (run.cells < direction.least) {
    ++kind.below;
    if (!kind.firstBelow || Earlier(run, *kind.firstBelow)) kind.firstBelow = run;
  }
}

// The narrowest of both directions in mm, the first of them where both are.
RunFigures ArtworkChecks::FiguresOf(const Kind& kind) const {
  RunFigures figures;
  figures.below = kind.below;
  figures.firstBelow = kind.firstBelow;
  for (const auto& [direction, cellMm] :
       {std::pair{&kind.across, limits_.cellWidthMm}, std::pair{&kind.up, limits_.cellHeightMm}}) {
    if (direction->fewest == 0) continue;
    const double mm = direction->fewest * cellMm;
    if (!figures.narrowest || mm < figures.narrowestMm ||
        (mm == figures.narrowestMm && Earlier(direction->first, *figures.narrowest))) {
      figures.narrowest = direction->first;
      figures.narrowestMm = mm;
    }
    if (figures.fewestCells == 0 || direction->fewest < figures.fewestCells)
      figures.fewestCells = direction->fewest;
  }
  return figures;
}

void ArtworkChecks::AddRow(int32_t row) {
  lastRow_ = row;
  if (!row_.empty() && width_ % kBits != 0) row_.back() &= (uint64_t{1} << (width_ % kBits)) - 1;

  // The row's runs: strokes, and the gaps between them, from the columns
  // where the row changes; they alternate, a stroke's start first. Bits
  // from the width on are 0, so a stroke that reaches the width ends there.
  int64_t drawn = 0;
  int32_t first = -1;      // the first drawn column
  int32_t open = -1;       // the open stroke's first column, -1: none
  int32_t strokeEnd = -1;  // the column after the last stroke, none yet
  uint64_t before = 0;     // the last bit of the word before, shifted in
  for (std::size_t w = 0; w < row_.size(); ++w) {
    const uint64_t bits = row_[w];
    const auto base = static_cast<int32_t>(w * kBits);
    for (uint64_t edges = bits ^ ((bits << 1) | before); edges != 0; edges &= edges - 1) {
      const int32_t c = base + std::countr_zero(edges);
      if (open < 0) {
        if (first < 0) first = c;
        if (strokeEnd >= 0) Take(gaps_, gaps_.across, {row, strokeEnd, c - strokeEnd, false});
        open = c;
      } else {
        Take(strokes_, strokes_.across, {row, open, c - open, false});
        drawn += c - open;
        strokeEnd = c;
        open = -1;
      }
    }
    before = bits >> (kBits - 1);
  }
  if (open >= 0) {
    Take(strokes_, strokes_.across, {row, open, width_ - open, false});
    drawn += width_ - open;
  }

  // The box around the drawn cells.
  if (drawn > 0) {
    std::size_t w = row_.size() - 1;
    while (row_[w] == 0) --w;
    const auto last = static_cast<int32_t>(w * kBits) + kBits - 1 - std::countl_zero(row_[w]);
    if (figures_.drawnCells == 0) {
      figures_.firstRow = row;
      figures_.firstColumn = first;
      figures_.lastColumn = last;
    }
    figures_.lastRow = row;
    figures_.firstColumn = std::min(figures_.firstColumn, first);
    figures_.lastColumn = std::max(figures_.lastColumn, last);
    figures_.drawnCells += drawn;
  }

  // The columns that change from the row before end a run there: a stroke
  // where the cell is undrawn now, an undrawn run where it is drawn. One
  // that began above row 1 has a drawn cell below it: a gap.
  for (std::size_t w = 0; w < row_.size(); ++w) {
    const uint64_t change = row_[w] ^ previous_[w];
    if (change == 0) continue;
    const auto base = static_cast<int32_t>(w * kBits);
    for (uint64_t ended = change & previous_[w]; ended != 0; ended &= ended - 1) {
      int32_t& start = runStart_[static_cast<std::size_t>(base + std::countr_zero(ended))];
      Take(strokes_, strokes_.up, {start, base + std::countr_zero(ended), row - start, true});
      start = row;
    }
    for (uint64_t ended = change & row_[w]; ended != 0; ended &= ended - 1) {
      int32_t& start = runStart_[static_cast<std::size_t>(base + std::countr_zero(ended))];
      if (start > 1)
        Take(gaps_, gaps_.up, {start, base + std::countr_zero(ended), row - start, true});
      start = row;
    }
  }
  previous_.swap(row_);
}

ArtworkFigures ArtworkChecks::Finish() {
  if (finished_) return figures_;
  finished_ = true;
  // Strokes that reach the last row end there.
  for (int32_t c = 0; c < width_; ++c) {
    if ((previous_[static_cast<std::size_t>(c) / kBits] >> (c % kBits)) & 1) {
      int32_t& start = runStart_[static_cast<std::size_t>(c)];
      Take(strokes_, strokes_.up, {start, c, lastRow_ + 1 - start, true});
      start = lastRow_ + 1;
    }
  }
  figures_.strokes = FiguresOf(strokes_);
  figures_.gaps = FiguresOf(gaps_);
  return figures_;
}

}  // namespace pixtrace
