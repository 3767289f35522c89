/*
 * Feeds each row's marks first to the checks, if there are any, and then to one MergedRects that
 * lives across all the rows, since a rectangle may span several of them.
 */
#include "pipeline/merged_runs.h"

#include "bitmap/unpack_row.h"
#include "script/merged_rects.h"

namespace pixtrace {

void MergeRows(PixelRun& run, RowSource& rows, RowRange range, WholeImageMarks* marks) {
  MergedRects rects(run.scriptFile,
                    marks != nullptr ? kWholeImageTexts : LineByLineTexts(run.settings.fullYApart),
                    run.settings.scaleX, run.settings.scaleY, run.settings.shift);
  for (int64_t row = 1; row <= range.height; ++row) {
    const auto r = static_cast<int32_t>(row);
    // Whole-image mode keeps each row in its own grid row, line by line in row 0.
    const int32_t gridRow = marks != nullptr ? r : 0;
    if (marks != nullptr) {
      marks->UnpackRow(rows, r);
    } else {
      UnpackRow(rows, run.markGrid, 0);
    }
    // The picture's row number goes along separately, because line by line the grid row stays 0.
    if (run.checks != nullptr) run.checks->AddCellRow(r, run.markGrid.RowData(gridRow));
    rects.AddRow(run.markGrid, gridRow, range.width, r);
  }
  // Writes the rectangles still open after the last row.
  rects.Finish();
}

}  // namespace pixtrace
