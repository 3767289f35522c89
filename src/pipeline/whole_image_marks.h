#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bitmap/row_source.h"
#include "io/files.h"
#include "model/mark_grid.h"
#include "model/packed_marks.h"
#include "model/run_settings.h"
#include "pipeline/checked_rects.h"
#include "script/rect_lines.h"
#include "trace/artwork_checks.h"
#include "trace/contour_cells.h"

namespace pixtrace {

// Where whole-image mode keeps its marks, rows 0..height and columns
// 0..rowPixels: the byte grid, or one bit per cell for the 1-, 4- and 8-bit
// pictures that fit it (FitsPackedMarks). Both roads write the same lines in
// the same order, with the same errors.
class WholeImageMarks {
 public:
  virtual ~WholeImageMarks() = default;
  // Reads the next stored row into mark row `row`.
  virtual void UnpackRow(RowSource& rows, int32_t row) = 0;
  // The RECT lines of mark row `row`, columns 0..width-1.
  virtual void WriteRowRects(RectLines& lines, int32_t row, int32_t width) = 0;
  // Mark row `row`, as unpacked, to the artwork's checks.
  virtual void CheckRow(ArtworkChecks& checks, int32_t row) const = 0;
  // Both for mark row `row`, the checks where given: the same lines and
  // figures as CheckRow and WriteRowRects.
  virtual void WriteAndCheckRow(RectLines& lines, ArtworkChecks* checks, int32_t row,
                                int32_t width) {
    if (checks != nullptr) CheckRow(*checks, row);
    WriteRowRects(lines, row, width);
  }
  // The contour section of rows 1..height and columns 0..width-1 as the
  // settings ask: circles (the marks become contour marks first) or wires
  // (the marks stay as they are).
  virtual void TraceContour(ScriptFile& out, int32_t width, int32_t height,
                            const RunSettings& settings) = 0;
};

// The run's byte grid, created by the caller.
class ByteGridMarks final : public WholeImageMarks {
 public:
  explicit ByteGridMarks(MarkGrid& grid) : grid_(grid) {}
  void UnpackRow(RowSource& rows, int32_t row) override;
  void WriteRowRects(RectLines& lines, int32_t row, int32_t width) override;
  void CheckRow(ArtworkChecks& checks, int32_t row) const override;
  void TraceContour(ScriptFile& out, int32_t width, int32_t height,
                    const RunSettings& settings) override;

 private:
  MarkGrid& grid_;
};

// Packed marks of their own, created for rows 0..lastRow and columns
// 0..lastColumn (errors 9 and 7 as for the byte grid).
class PackedBitMarks final : public WholeImageMarks {
 public:
  PackedBitMarks(int32_t lastRow, int32_t lastColumn) { marks_.Create(lastRow, lastColumn); }
  void UnpackRow(RowSource& rows, int32_t row) override;
  void WriteRowRects(RectLines& lines, int32_t row, int32_t width) override;
  void CheckRow(ArtworkChecks& checks, int32_t row) const override;
  // The checks take the runs the lines found.
  void WriteAndCheckRow(RectLines& lines, ArtworkChecks* checks, int32_t row,
                        int32_t width) override;
  void TraceContour(ScriptFile& out, int32_t width, int32_t height,
                    const RunSettings& settings) override;
  // The marks themselves, for a road that fills them row by row.
  PackedMarks& marks() { return marks_; }

 private:
  PackedMarks marks_;
  CheckedPackedRows checked_;
};

// The packed road in one pass, for the circles (or no contour): only the
// three rows around the row being read are kept, and each row's contour
// cells are taken as soon as the row after it is read (ContourCells). The
// packed marks are still created as PackedBitMarks creates them (the same
// errors; their pages cost nothing until written), for the contour cells
// of a picture on which the sparse cells would take more. The same lines,
// counts and errors as PackedBitMarks; rows are unpacked 1, 2, ... in turn.
class PackedWindowMarks final : public WholeImageMarks {
 public:
  // For rows 0..lastRow and columns 0..lastColumn, `width` columns drawn;
  // without `traceContour` (no contour section) no contour cell is taken.
  PackedWindowMarks(int32_t lastRow, int32_t lastColumn, int32_t width, bool traceContour);
  void UnpackRow(RowSource& rows, int32_t row) override;
  void WriteRowRects(RectLines& lines, int32_t row, int32_t width) override;
  void CheckRow(ArtworkChecks& checks, int32_t row) const override;
  // The checks take the runs the lines found.
  void WriteAndCheckRow(RectLines& lines, ArtworkChecks* checks, int32_t row,
                        int32_t width) override;
  // The circles only: a run that asks for wires takes PackedBitMarks.
  void TraceContour(ScriptFile& out, int32_t width, int32_t height,
                    const RunSettings& settings) override;

 private:
  uint64_t* Slot(int32_t row) {
    return window_.data() + static_cast<std::size_t>(row % 3) * words_;
  }
  const uint64_t* Slot(int32_t row) const {
    return window_.data() + static_cast<std::size_t>(row % 3) * words_;
  }
  // Takes whether `row` (just read) is like the one before, block by block.
  void CompareWithTheRowBefore(int32_t row);
  // The contour cells of `row`, whose neighbour rows are `above` and `below`;
  // `likeTheLast`: the blocks of words whose contour is that of the row
  // before (all: the whole row's is).
  void TakeContourRow(int32_t row, const uint64_t* below, uint64_t likeTheLast);

  PackedMarks grid_;
  std::size_t words_ = 0;
  std::vector<uint64_t> window_;   // rows r - 2, r - 1 and r, at r % 3
  std::vector<uint64_t> contour_;  // the contour row taken last
  uint64_t contourBlocks_ = 0;     // its blocks that hold a cell
  // Masks of blocks of words (kContourBlockWords): all of the row's, the
  // last block's, and, for the last row read and the two rows before it,
  // the blocks in which it was like the one before, whole, in its first
  // word and in its last word.
  uint64_t allBlocks_ = 0;
  uint64_t lastBlock_ = 0;
  struct Likeness {
    uint64_t blocks = 0;
    uint64_t firstWords = 0;
    uint64_t lastWords = 0;
  };
  Likeness sameRows_[3];
  std::vector<uint64_t> zeros_;  // the row after the last
  std::unique_ptr<ContourCells> cells_;
  CheckedPackedRows checked_;
  bool likeTheLast_ = false;  // the row read last is like the one before
};

}  // namespace pixtrace
