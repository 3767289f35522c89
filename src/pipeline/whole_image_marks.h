#pragma once

#include <cstdint>
#include <memory>

#include "bitmap/row_source.h"
#include "io/files.h"
#include "model/mark_grid.h"
#include "model/packed_marks.h"
#include "model/run_settings.h"
#include "script/rect_lines.h"
#include "trace/artwork_checks.h"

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
  void TraceContour(ScriptFile& out, int32_t width, int32_t height,
                    const RunSettings& settings) override;
  // The marks themselves, for a road that fills them row by row.
  PackedMarks& marks() { return marks_; }

 private:
  PackedMarks marks_;
};

}  // namespace pixtrace
