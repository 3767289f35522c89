#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/popcount_clones.h"

namespace pixtrace {

// One horizontal or vertical run of cells: its first cell (the lowest row,
// the leftmost column) and its length.
struct CellRun {
  int32_t row = 0;
  int32_t column = 0;
  int32_t cells = 0;
  bool vertical = false;
};

// The strokes (runs of drawn cells) or the gaps (runs of undrawn cells
// with drawn cells at both ends) of one layer, both directions together.
struct RunFigures {
  std::optional<CellRun> narrowest;  // the first of the narrowest in mm
  double narrowestMm = 0;
  int32_t fewestCells = 0;            // the shortest run, in cells, either way
  int64_t below = 0;                  // runs narrower than the limit
  std::optional<CellRun> firstBelow;  // the first of them, by row, then column
};

// What a board house asks of one layer's artwork.
struct ArtworkFigures {
  int64_t drawnCells = 0;
  // The drawing's bounding box in cells; all 0 when nothing is drawn.
  int32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
  RunFigures strokes;
  RunFigures gaps;

  bool anyDrawn() const { return drawnCells > 0; }
  // The drawn share of the bounding box, 0..1.
  double Coverage() const;
};

// The size of one cell and the least stroke and gap, in mm.
struct ArtworkLimits {
  double cellWidthMm = 1;
  double cellHeightMm = 1;
  double minFeatureMm = 0.15;
  double minGapMm = 0.15;
  // Where the drawing was moved (--origin), in mm: added to every place.
  double shiftXMm = 0;
  double shiftYMm = 0;
};

// The checks of one layer, fed its rows of cells in order (row 1 first)
// and keeping only a row and one run start per column, so they cost the
// same in both memory modes.
class ArtworkChecks {
 public:
  // `plain`: every run taken one at a time, never counted a word at a time
  // (the road the word-wise one is held equal to).
  ArtworkChecks(int32_t width, const ArtworkLimits& limits, bool plain = false);

  // Row `row` as bits: column c at bit c % 64 of word c / 64; bits from
  // the width on are not read.
  void AddPackedRow(int32_t row, const uint64_t* words);
  // The same, with the row's runs as the script's lines found them: `edges`
  // holds each run's first column and the column after it, left to right.
  // Where the row's runs across are taken one at a time (TakesRuns), they
  // are taken from there rather than found again. `edgesBefore`, where
  // given, are the runs of the row added last, which ends the runs up
  // where the two differ, if that row came with its runs too.
  void AddPackedRow(int32_t row, const uint64_t* words, std::span<const int32_t> edges,
                    std::optional<std::span<const int32_t>> edgesBefore = std::nullopt);
  // Whether the next row's runs across would be taken one at a time, so
  // that its runs are worth handing over.
  bool TakesRuns() const;
  // Row `row`, the next after the last one added, whose cells are those of
  // the row before: the figures of AddPackedRow on its words.
  void AddPackedRowAgain(int32_t row);
  // Row `row` as one cell per byte, non-zero for drawn.
  void AddCellRow(int32_t row, const uint8_t* cells);
  // After the last row: closes the runs still open and gives the figures;
  // asked again, the same figures.
  ArtworkFigures Finish();

 private:
  // The shortest runs of one direction: all have the same cell size, so
  // the fewest cells are the narrowest.
  struct Direction {
    int64_t least = 0;   // the limit in cells: a run shorter is below it
    int32_t fewest = 0;  // 0: none seen
    CellRun first;       // the first run of the fewest cells
  };
  // Strokes or gaps.
  struct Kind {
    Direction across, up;
    int64_t below = 0;
    std::optional<CellRun> firstBelow;
  };
  void AddRow(int32_t row);
  void TakeRowAgain(int32_t row);
  void AddToBox(int32_t row);
  void TakeAcross(int32_t row);
  void TakeAcrossRuns(int32_t row, std::span<const int32_t> edges);
  void TakeUpRuns(int32_t row, std::span<const int32_t> edges, std::span<const int32_t> before);
  void EndRunsUp(int32_t row, int32_t from, int32_t to, bool strokes);
  int64_t DenseEdges() const { return static_cast<int64_t>(4 * row_.size()) + 16; }
  PIXTRACE_POPCOUNT_CLONES bool CountAcross();
  PIXTRACE_POPCOUNT_CLONES void TakeUp(int32_t row);
  PIXTRACE_POPCOUNT_CLONES bool CountUp(int32_t row);
  void WriteRecentStarts();
  static void Take(Kind& kind, Direction& direction, const CellRun& run);
  RunFigures FiguresOf(const Kind& kind) const;

  int32_t width_;
  ArtworkLimits limits_;
  bool plain_;
  int32_t lastRow_ = 0;
  bool finished_ = false;
  std::vector<uint64_t> row_;       // the current row
  std::vector<uint64_t> previous_;  // the row before, 0 before the first
  std::vector<int32_t> runStart_;   // per column: the row its current run began
  // The last rows counted a word at a time, newest first, each with the
  // columns that changed there and not since: their runs began in that
  // row, not yet written in runStart_. A run that ends while its column is
  // here is counted a word at a time; older ones are written out. The
  // slots past those held are 0.
  static constexpr int kRecentRows = 8;
  std::vector<uint64_t> recent_;  // slot n of word w at w * kRecentRows + n
  std::array<int32_t, kRecentRows> recentRows_{};
  int recentCount_ = 0;    // the rows held
  int64_t rowDrawn_ = 0;   // the drawn cells of the row being added
  int32_t rowFirst_ = -1;  // its first drawn column
  int32_t rowLast_ = -1;   // its last drawn column
  // The runs across of the last row that were below the limit.
  int64_t rowStrokesBelow_ = 0, rowGapsBelow_ = 0;
  int64_t acrossEdges_ = 0;  // the columns where the last row changed
  int64_t upChanges_ = 0;    // the columns that changed from the row before
  // The word-wise count's rows: where strokes and gaps start, the undrawn
  // cells, and the windows of runs.
  std::vector<uint64_t> strokeStarts_, gapStarts_, undrawn_, window_;
  Kind strokes_, gaps_;
  ArtworkFigures figures_;
  // The runs handed over with the row being added, if they were, and those
  // of the row before; whether the last row added came with its runs.
  std::optional<std::span<const int32_t>> edges_, edgesBefore_;
  bool lastHanded_ = false;
};

}  // namespace pixtrace
