#include "pipeline/whole_image_marks.h"

#include "bitmap/unpack_packed_row.h"
#include "bitmap/unpack_row.h"
#include "script/contour_circles.h"
#include "script/packed_circles.h"
#include "script/packed_rects.h"
#include "script/row_rects.h"
#include "trace/contour_passes.h"
#include "trace/contour_wires.h"
#include "trace/packed_contour.h"

namespace pixtrace {

void ByteGridMarks::UnpackRow(RowSource& rows, int32_t row) {
  pixtrace::UnpackRow(rows, grid_, row);
}

void ByteGridMarks::WriteRowRects(RectLines& lines, int32_t row, int32_t width) {
  pixtrace::WriteRowRects(lines, grid_, row, width, row);
}

void ByteGridMarks::CheckRow(ArtworkChecks& checks, int32_t row) const {
  checks.AddCellRow(row, grid_.RowData(row));
}

void ByteGridMarks::TraceContour(ScriptFile& out, int32_t width, int32_t height,
                                 const RunSettings& settings) {
  if (settings.contour == ContourStyle::wires) {
    WriteContourWires(out, grid_, width, height, settings);
    return;
  }
  // A picture that does not fit its grid goes the checked way, so error 9
  // comes at the very access that leaves the grid.
  if (ContourRangeFits(grid_, width, height)) {
    MarkContourCellsFast(grid_, width, height);
  } else {
    MarkContourCellsChecked(grid_, width, height);
  }
  WriteContourCircles(out, grid_, width, height, settings);
}

void PackedBitMarks::UnpackRow(RowSource& rows, int32_t row) { UnpackPackedRow(rows, marks_, row); }

void PackedBitMarks::WriteRowRects(RectLines& lines, int32_t row, int32_t width) {
  WritePackedRowRects(lines, marks_.Row(row), width, row);
}

void PackedBitMarks::CheckRow(ArtworkChecks& checks, int32_t row) const {
  checks.AddPackedRow(row, marks_.Row(row));
}

void PackedBitMarks::TraceContour(ScriptFile& out, int32_t width, int32_t height,
                                  const RunSettings& settings) {
  if (settings.contour == ContourStyle::wires) {
    WriteContourWires(out, marks_, width, height, settings);
    return;
  }
  MarkPackedContour(marks_, width, height);
  WritePackedCircles(out, marks_, width, height, settings);
}

}  // namespace pixtrace
