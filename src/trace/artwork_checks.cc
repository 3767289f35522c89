#include "trace/artwork_checks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/popcount_clones.h"
#include "base/word_blocks.h"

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

ArtworkChecks::ArtworkChecks(int32_t width, const ArtworkLimits& limits, bool plain)
    : width_(std::max(width, 0)),
      limits_(limits),
      plain_(plain),
      row_(WordsFor(width_), 0),
      previous_(WordsFor(width_), 0),
      runStart_(static_cast<std::size_t>(width_), 1),
      recent_(WordsFor(width_) * kRecentRows, 0) {
  strokes_.across.least = LeastCells(limits.cellWidthMm, limits.minFeatureMm);
  strokes_.up.least = LeastCells(limits.cellHeightMm, limits.minFeatureMm);
  gaps_.across.least = LeastCells(limits.cellWidthMm, limits.minGapMm);
  gaps_.up.least = LeastCells(limits.cellHeightMm, limits.minGapMm);
}

void ArtworkChecks::AddPackedRow(int32_t row, const uint64_t* words) {
  std::copy(words, words + row_.size(), row_.begin());
  AddRow(row);
  lastHanded_ = false;
}

void ArtworkChecks::AddPackedRow(int32_t row, const uint64_t* words, std::span<const int32_t> edges,
                                 std::optional<std::span<const int32_t>> edgesBefore) {
  std::copy(words, words + row_.size(), row_.begin());
  edges_ = edges;
  if (lastHanded_) edgesBefore_ = edgesBefore;
  AddRow(row);
  edges_.reset();
  edgesBefore_.reset();
  lastHanded_ = true;
}

bool ArtworkChecks::TakesRuns() const { return !plain_ && acrossEdges_ < DenseEdges(); }

void ArtworkChecks::AddPackedRowAgain(int32_t row) {
  if (plain_ || row <= lastRow_) {
    row_ = previous_;
    AddRow(row);
    return;
  }
  lastRow_ = row;
  TakeRowAgain(row);
}

// The row taken last, again as `row` (its last row is set already).
void ArtworkChecks::TakeRowAgain(int32_t row) {
  strokes_.below += rowStrokesBelow_;
  gaps_.below += rowGapsBelow_;
  if (rowDrawn_ > 0) AddToBox(row);
  upChanges_ = 0;
}

void ArtworkChecks::AddCellRow(int32_t row, const uint8_t* cells) {
  lastHanded_ = false;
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

namespace {

// The word `j` of a row of `words`, `fill` beyond it.
inline uint64_t WordOr(const std::vector<uint64_t>& words, std::size_t j, uint64_t fill) {
  return j < words.size() ? words[j] : fill;
}

// out(c) = the AND of in(c) .. in(c + cells - 1), every bit beyond the row
// being `fill`: a run that starts at c has at least `cells` cells where it
// is set. Doubled at each step, so it takes about log2(cells) passes.
void WindowAnd(const std::vector<uint64_t>& in, int64_t cells, uint64_t fill,
               std::vector<uint64_t>& out) {
  out = in;
  const std::size_t size = out.size();
  for (int64_t have = 1; have < cells;) {
    const int64_t step = std::min(have, cells - have);
    const auto words = static_cast<std::size_t>(step / kBits);
    const auto bits = static_cast<int>(step % kBits);
    // In place: word w takes words from w on, which this pass has not
    // changed yet. Those whose words all lie in the row first, unchecked.
    std::size_t w = 0;
    if (bits == 0) {
      for (; w + words < size; ++w) out[w] &= out[w + words];
    } else {
      for (; w + words + 1 < size; ++w)
        out[w] &= (out[w + words] >> bits) | (out[w + words + 1] << (kBits - bits));
    }
    for (; w < size; ++w) {
      const uint64_t low = WordOr(out, w + words, fill);
      out[w] &=
          bits == 0 ? low : (low >> bits) | (WordOr(out, w + words + 1, fill) << (kBits - bits));
    }
    have += step;
  }
}

// The runs among `starts` shorter than `cells`, by their windows in `in`.
PIXTRACE_POPCOUNT_CLONES int64_t Shorter(const std::vector<uint64_t>& starts,
                                         const std::vector<uint64_t>& in, int64_t cells,
                                         uint64_t fill, std::vector<uint64_t>& window) {
  if (cells <= 1) return 0;
  WindowAnd(in, cells, fill, window);
  int64_t shorter = 0;
  for (std::size_t w = 0; w < starts.size(); ++w) shorter += std::popcount(starts[w] & ~window[w]);
  return shorter;
}

// Whether a run shorter than `least` cells can still be the first below
// the limit: none has been found, and one is possible.
inline bool FirstBelowOpen(int64_t least, const std::optional<CellRun>& firstBelow) {
  return least > 1 && !firstBelow;
}

}  // namespace

void ArtworkChecks::AddRow(int32_t row) {
  const bool inOrder = row > lastRow_;
  lastRow_ = row;
  if (!row_.empty() && width_ % kBits != 0) row_.back() &= (uint64_t{1} << (width_ % kBits)) - 1;

  // A row like the one before (half the rows of a logo) repeats its runs
  // across a row further down, where none of them is shorter or earlier
  // than those taken: they only add to the runs below the limit again. It
  // ends no run up, and its box is the row before's.
  if (!plain_ && inOrder && row_ == previous_) {
    TakeRowAgain(row);
    return;
  }

  // Rows are counted word-wise where the row before had many runs: a
  // sparse row costs less one run at a time.
  const int64_t dense = DenseEdges();
  const int64_t strokesBelow = strokes_.below, gapsBelow = gaps_.below;
  if (plain_ || !inOrder || acrossEdges_ < dense || !CountAcross()) {
    if (edges_ && !plain_) {
      TakeAcrossRuns(row, *edges_);
    } else {
      TakeAcross(row);
    }
  }
  rowStrokesBelow_ = strokes_.below - strokesBelow;
  rowGapsBelow_ = gaps_.below - gapsBelow;

  if (rowDrawn_ > 0) {
    std::size_t w = row_.size() - 1;
    while (row_[w] == 0) --w;
    rowLast_ = static_cast<int32_t>(w * kBits) + kBits - 1 - std::countl_zero(row_[w]);
    AddToBox(row);
  }

  if (plain_ || !inOrder || upChanges_ < dense || !CountUp(row)) {
    if (edges_ && edgesBefore_ && !plain_) {
      TakeUpRuns(row, *edges_, *edgesBefore_);
    } else {
      TakeUp(row);
    }
  }
  previous_.swap(row_);
}

// The box around the drawn cells grown by the row's, which has some.
void ArtworkChecks::AddToBox(int32_t row) {
  if (figures_.drawnCells == 0) {
    figures_.firstRow = row;
    figures_.firstColumn = rowFirst_;
    figures_.lastColumn = rowLast_;
  }
  figures_.lastRow = row;
  figures_.firstColumn = std::min(figures_.firstColumn, rowFirst_);
  figures_.lastColumn = std::max(figures_.lastColumn, rowLast_);
  figures_.drawnCells += rowDrawn_;
}

// The row's runs one at a time: strokes, and the gaps between them, from
// the columns where the row changes; they alternate, a stroke's start
// first. Bits from the width on are 0, so a stroke that reaches the width
// ends there.
void ArtworkChecks::TakeAcross(int32_t row) {
  int64_t drawn = 0, edgeCount = 0;
  int32_t first = -1;      // the first drawn column
  int32_t open = -1;       // the open stroke's first column, -1: none
  int32_t strokeEnd = -1;  // the column after the last stroke, none yet
  uint64_t before = 0;     // the last bit of the word before, shifted in
  for (std::size_t w = 0; w < row_.size(); ++w) {
    // A block of words all like the cell before it holds no edge (a long
    // run's middle): skipped in one test but on the plain road.
    if (!plain_ && w % kWordBlock == 0 && w + kWordBlock <= row_.size() &&
        BlockIsAll(row_.data() + w, 0 - before)) {
      w += kWordBlock - 1;
      continue;
    }
    const uint64_t bits = row_[w];
    const auto base = static_cast<int32_t>(w * kBits);
    for (uint64_t edges = bits ^ ((bits << 1) | before); edges != 0; edges &= edges - 1) {
      const int32_t c = base + std::countr_zero(edges);
      ++edgeCount;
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
  rowDrawn_ = drawn;
  rowFirst_ = first;
  acrossEdges_ = edgeCount;
}

// TakeAcross on the row's runs as handed over: the same runs taken, the
// same figures of the row. A run's first column is an edge, and so is the
// column after it where it lies in the row's words.
void ArtworkChecks::TakeAcrossRuns(int32_t row, std::span<const int32_t> edges) {
  const auto columns = static_cast<int64_t>(row_.size()) * kBits;
  int64_t drawn = 0, edgeCount = 0;
  int32_t strokeEnd = -1;
  for (std::size_t k = 0; k + 1 < edges.size(); k += 2) {
    const int32_t start = edges[k], end = edges[k + 1];
    if (strokeEnd >= 0) Take(gaps_, gaps_.across, {row, strokeEnd, start - strokeEnd, false});
    Take(strokes_, strokes_.across, {row, start, end - start, false});
    drawn += end - start;
    edgeCount += end < columns ? 2 : 1;
    strokeEnd = end;
  }
  rowDrawn_ = drawn;
  rowFirst_ = edges.empty() ? -1 : edges[0];
  acrossEdges_ = edgeCount;
}

// The row's runs counted a word at a time, where each of them can only
// add to the runs below the limit: the shortest and the first below are
// known, and none of the row is shorter than the shortest (a later run of
// as many cells, across, is never the first). False, with nothing
// counted, where that does not hold or the row has too few runs to pay.
PIXTRACE_POPCOUNT_CLONES bool ArtworkChecks::CountAcross() {
  if (strokes_.across.fewest == 0 || gaps_.across.fewest == 0 ||
      FirstBelowOpen(strokes_.across.least, strokes_.firstBelow) ||
      FirstBelowOpen(gaps_.across.least, gaps_.firstBelow))
    return false;
  const std::size_t words = row_.size();
  std::vector<uint64_t>& strokeStarts = strokeStarts_;
  std::vector<uint64_t>& gapStarts = gapStarts_;
  std::vector<uint64_t>& undrawn = undrawn_;
  strokeStarts.resize(words);
  gapStarts.resize(words);
  undrawn.resize(words);
  int64_t edges = 0;
  uint64_t before = 0;
  for (std::size_t w = 0; w < words; ++w) {
    const uint64_t bits = row_[w];
    const uint64_t after = (bits << 1) | before;  // each cell's left neighbour
    strokeStarts[w] = bits & ~after;
    gapStarts[w] = ~bits & after;
    undrawn[w] = ~bits;
    edges += std::popcount(bits ^ after);
    before = bits >> (kBits - 1);
  }
  // The cells from the width on are undrawn without end: a gap there is
  // none, and starts none.
  if (width_ % kBits != 0) {
    const uint64_t inside = (uint64_t{1} << (width_ % kBits)) - 1;
    gapStarts.back() &= inside;
    undrawn.back() |= ~inside;
  }
  acrossEdges_ = edges;
  if (edges < static_cast<int64_t>(4 * words) + 16) return false;
  const int64_t most = int64_t{width_} + 1;  // no run has more cells
  const auto cap = [most](int64_t cells) { return std::min(cells, most); };
  if (Shorter(strokeStarts, row_, cap(strokes_.across.fewest), 0, window_) != 0 ||
      Shorter(gapStarts, undrawn, cap(gaps_.across.fewest), ~uint64_t{0}, window_) != 0)
    return false;
  strokes_.below += Shorter(strokeStarts, row_, cap(strokes_.across.least), 0, window_);
  gaps_.below += Shorter(gapStarts, undrawn, cap(gaps_.across.least), ~uint64_t{0}, window_);
  int64_t drawn = 0;
  int32_t first = -1;
  for (std::size_t w = 0; w < words; ++w) {
    drawn += std::popcount(row_[w]);
    if (first < 0 && row_[w] != 0)
      first = static_cast<int32_t>(w * kBits) + std::countr_zero(row_[w]);
  }
  rowDrawn_ = drawn;
  rowFirst_ = first;
  return true;
}

// The columns that change from the row before end a run there: a stroke
// where the cell is undrawn now, an undrawn run where it is drawn. One
// that began above row 1 has a drawn cell below it: a gap.
PIXTRACE_POPCOUNT_CLONES void ArtworkChecks::TakeUp(int32_t row) {
  WriteRecentStarts();
  int64_t changes = 0;
  for (std::size_t w = 0; w < row_.size(); ++w) {
    // A block of words like the row before's ends no run: skipped in one
    // test but on the plain road.
    if (!plain_ && w % kWordBlock == 0 && w + kWordBlock <= row_.size() &&
        BlockIsSame(row_.data() + w, previous_.data() + w)) {
      w += kWordBlock - 1;
      continue;
    }
    const uint64_t change = row_[w] ^ previous_[w];
    if (change == 0) continue;
    changes += std::popcount(change);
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
  upChanges_ = changes;
}

// TakeUp on the runs of this row and the row before as handed over: the
// columns where one of them is drawn and the other not are those that
// change, found by merging the two lists of edges.
void ArtworkChecks::TakeUpRuns(int32_t row, std::span<const int32_t> edges,
                               std::span<const int32_t> before) {
  WriteRecentStarts();
  constexpr int32_t kNone = INT32_MAX;
  int64_t changes = 0;
  std::size_t i = 0, j = 0;
  bool drawnNow = false, drawnBefore = false;  // in the columns from `from` on
  int32_t from = 0;
  while (i < edges.size() || j < before.size()) {
    const int32_t now = i < edges.size() ? edges[i] : kNone;
    const int32_t then = j < before.size() ? before[j] : kNone;
    const int32_t to = std::min(now, then);
    if (drawnNow != drawnBefore) {
      EndRunsUp(row, from, to, drawnBefore);
      changes += to - from;
    }
    if (now == to) {
      drawnNow = !drawnNow;
      ++i;
    }
    if (then == to) {
      drawnBefore = !drawnBefore;
      ++j;
    }
    from = to;
  }
  upChanges_ = changes;
}

// The runs up of columns from..to-1 end in this row: strokes where the row
// before was drawn, else undrawn runs, which are gaps where they began
// below a drawn cell.
void ArtworkChecks::EndRunsUp(int32_t row, int32_t from, int32_t to, bool strokes) {
  for (int32_t c = from; c < to; ++c) {
    int32_t& start = runStart_[static_cast<std::size_t>(c)];
    if (strokes) {
      Take(strokes_, strokes_.up, {start, c, row - start, true});
    } else if (start > 1) {
      Take(gaps_, gaps_.up, {start, c, row - start, true});
    }
    start = row;
  }
}

// The runs ended in this row counted, where each of them can only add to
// the runs below the limit: the shortest are known and none ended here is
// shorter, and the first below lies further down than any run below the
// limit that ends here can begin. False, with nothing counted, otherwise.
// The columns that changed in the last rows counted began their runs there:
// those are counted a word at a time, and their run starts written only
// once their row is the oldest kept (a checkerboard's never).
PIXTRACE_POPCOUNT_CLONES bool ArtworkChecks::CountUp(int32_t row) {
  const auto settled = [row](const Kind& kind) {
    if (kind.up.fewest == 0) return false;
    if (kind.up.least <= 1) return true;
    return kind.firstBelow && int64_t{kind.firstBelow->row} + kind.up.least <= row;
  };
  if (!settled(strokes_) || !settled(gaps_)) return false;
  const int64_t strokeFewest = strokes_.up.fewest, gapFewest = gaps_.up.fewest;
  const int64_t strokeLeast = strokes_.up.least, gapLeast = gaps_.up.least;
  // The recent rows are newest first, so those whose runs are shorter than
  // a limit are the first few: how many for each limit. A run that began
  // in row 1 began above it, and is no gap.
  const auto young = [this, row](int64_t cells, bool gap) {
    int n = 0;
    while (n < recentCount_ && int64_t{row} - recentRows_[n] < cells &&
           !(gap && recentRows_[n] <= 1))
      ++n;
    return n;
  };
  const int strokeShorter = young(strokeFewest, false), strokeBelow = young(strokeLeast, false);
  const int gapShorter = young(gapFewest, true), gapBelow = young(gapLeast, true);
  const std::size_t words = row_.size();
  int64_t strokesBelow = 0, gapsBelow = 0, changes = 0;
  bool shorter = false;
  for (std::size_t w = 0; w < words; ++w) {
    const uint64_t change = row_[w] ^ previous_[w];
    if (change == 0) continue;
    const int32_t* starts = runStart_.data() + w * kBits;
    changes += std::popcount(change);
    // within[n]: the columns whose runs began in the n newest recent rows
    // (the slots past those held are 0).
    uint64_t within[kRecentRows + 1];
    within[0] = 0;
    const uint64_t* recent = recent_.data() + w * kRecentRows;
    for (int n = 0; n < kRecentRows; ++n) within[n + 1] = within[n] | recent[n];
    const uint64_t strokeEnds = change & previous_[w], gapEnds = change & row_[w];
    shorter |= ((strokeEnds & within[strokeShorter]) | (gapEnds & within[gapShorter])) != 0;
    strokesBelow += std::popcount(strokeEnds & within[strokeBelow]);
    gapsBelow += std::popcount(gapEnds & within[gapBelow]);
    // Strokes and gaps apart: no branch on which a column ends.
    const uint64_t written = ~within[kRecentRows];
    for (uint64_t ended = strokeEnds & written; ended != 0; ended &= ended - 1) {
      const int64_t cells = row - starts[std::countr_zero(ended)];
      shorter |= cells < strokeFewest;
      strokesBelow += cells < strokeLeast;
    }
    for (uint64_t ended = gapEnds & written; ended != 0; ended &= ended - 1) {
      const int32_t start = starts[std::countr_zero(ended)];
      const int64_t cells = row - start;
      const bool gap = start > 1;
      shorter |= gap & (cells < gapFewest);
      gapsBelow += gap & (cells < gapLeast);
    }
  }
  upChanges_ = changes;
  if (shorter) return false;
  strokes_.below += strokesBelow;
  gaps_.below += gapsBelow;
  // All slots are moved in every row anyway, so all are kept, even past
  // the longest limit: the oldest is written out only when they are full.
  const bool dropOldest = recentCount_ == kRecentRows;
  const int oldest = recentCount_ - 1;
  const int32_t oldestRow = dropOldest ? recentRows_[oldest] : 0;
  // The columns that change here begin their runs here, and leave the rows
  // they began in before; every row moves one slot older.
  for (std::size_t w = 0; w < words; ++w) {
    const uint64_t change = row_[w] ^ previous_[w];
    uint64_t* recent = recent_.data() + w * kRecentRows;
    if (dropOldest) {
      int32_t* starts = runStart_.data() + w * kBits;
      for (uint64_t left = recent[oldest] & ~change; left != 0; left &= left - 1)
        starts[std::countr_zero(left)] = oldestRow;
      recent[oldest] = 0;
    }
    for (int n = kRecentRows - 1; n > 0; --n) recent[n] = recent[n - 1] & ~change;
    recent[0] = change;
  }
  for (int n = kRecentRows - 1; n > 0; --n) recentRows_[n] = recentRows_[n - 1];
  recentRows_[0] = row;
  if (!dropOldest) ++recentCount_;
  return true;
}

// Writes the run starts of the columns of the recent rows, and empties them.
void ArtworkChecks::WriteRecentStarts() {
  if (recentCount_ == 0) return;
  for (std::size_t w = 0; w < row_.size(); ++w) {
    int32_t* starts = runStart_.data() + w * kBits;
    uint64_t* recent = recent_.data() + w * kRecentRows;
    for (int n = 0; n < recentCount_; ++n) {
      for (uint64_t bits = recent[n]; bits != 0; bits &= bits - 1)
        starts[std::countr_zero(bits)] = recentRows_[static_cast<std::size_t>(n)];
      recent[n] = 0;
    }
  }
  recentCount_ = 0;
}

ArtworkFigures ArtworkChecks::Finish() {
  if (finished_) return figures_;
  finished_ = true;
  WriteRecentStarts();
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
