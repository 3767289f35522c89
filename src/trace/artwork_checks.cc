#include "trace/artwork_checks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>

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

bool Earlier(const CellRun& a, const CellRun& b) {
  return std::tie(a.row, a.column, a.vertical) < std::tie(b.row, b.column, b.vertical);
}

// The first column from `from` on whose bit is `drawn`, or `width`.
int32_t NextColumn(const std::vector<uint64_t>& words, int32_t from, bool drawn, int32_t width) {
  while (from < width) {
    const std::size_t w = static_cast<std::size_t>(from) / kBits;
    const uint64_t bits = (drawn ? words[w] : ~words[w]) >> (from % kBits);
    if (bits != 0) return std::min(width, from + std::countr_zero(bits));
    from = static_cast<int32_t>((w + 1) * kBits);
  }
  return width;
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
  strokes_.shortestOfX = LeastCells(limits.cellWidthMm, limits.minFeatureMm);
  strokes_.shortestOfY = LeastCells(limits.cellHeightMm, limits.minFeatureMm);
  gaps_.shortestOfX = LeastCells(limits.cellWidthMm, limits.minGapMm);
  gaps_.shortestOfY = LeastCells(limits.cellHeightMm, limits.minGapMm);
}

void ArtworkChecks::AddPackedRow(int32_t row, const uint64_t* words) {
  std::copy(words, words + row_.size(), row_.begin());
  AddRow(row);
}

void ArtworkChecks::AddCellRow(int32_t row, const uint8_t* cells) {
  std::fill(row_.begin(), row_.end(), 0);
  for (int32_t c = 0; c < width_; ++c)
    row_[static_cast<std::size_t>(c) / kBits] |= uint64_t{cells[c] != 0} << (c % kBits);
  AddRow(row);
}

void ArtworkChecks::Take(Kind& kind, const CellRun& run) {
  RunFigures& figures = kind.figures;
  const double mm = run.cells * (run.vertical ? limits_.cellHeightMm : limits_.cellWidthMm);
  if (!figures.narrowest || mm < figures.narrowestMm ||
      (mm == figures.narrowestMm && Earlier(run, *figures.narrowest))) {
    figures.narrowest = run;
    figures.narrowestMm = mm;
  }
  if (figures.fewestCells == 0 || run.cells < figures.fewestCells) figures.fewestCells = run.cells;
  if (run.cells < (run.vertical ? kind.shortestOfY : kind.shortestOfX)) {
    ++figures.below;
    if (!figures.firstBelow || Earlier(run, *figures.firstBelow)) figures.firstBelow = run;
  }
}

void ArtworkChecks::AddRow(int32_t row) {
  lastRow_ = row;
  if (!row_.empty() && width_ % kBits != 0) row_.back() &= (uint64_t{1} << (width_ % kBits)) - 1;

  // The drawn cells and the box around them.
  int64_t drawn = 0;
  for (const uint64_t word : row_) drawn += std::popcount(word);
  if (drawn > 0) {
    const int32_t first = NextColumn(row_, 0, true, width_);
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

  // The row's runs: strokes, and the gaps between them.
  int32_t strokeEnd = -1;  // the column after the last stroke, none yet
  for (int32_t start = NextColumn(row_, 0, true, width_); start < width_;) {
    const int32_t end = NextColumn(row_, start, false, width_);
    Take(strokes_, {row, start, end - start, false});
    if (strokeEnd >= 0) Take(gaps_, {row, strokeEnd, start - strokeEnd, false});
    strokeEnd = end;
    start = NextColumn(row_, end, true, width_);
  }

  // The columns that change from the row before end a run there. An
  // undrawn run that began above row 1 has a drawn cell below it: a gap.
  for (std::size_t w = 0; w < row_.size(); ++w) {
    for (uint64_t change = row_[w] ^ previous_[w]; change != 0; change &= change - 1) {
      const auto c = static_cast<int32_t>(w * kBits) + std::countr_zero(change);
      int32_t& start = runStart_[static_cast<std::size_t>(c)];
      const CellRun run{start, c, row - start, true};
      if ((row_[w] >> (c % kBits)) & 1) {
        if (start > 1) Take(gaps_, run);
      } else {
        Take(strokes_, run);
      }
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
      Take(strokes_, {start, c, lastRow_ + 1 - start, true});
      start = lastRow_ + 1;
    }
  }
  figures_.strokes = strokes_.figures;
  figures_.gaps = gaps_.figures;
  return figures_;
}

}  // namespace pixtrace
