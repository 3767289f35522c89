/*
 * Picks the row loop and ends the rows: merging goes first and takes `marks` even when null,
 * otherwise null `marks` selects line by line, and the fit command follows the last row only when
 * there are marks.
 */
#include "pipeline/pixel_rows.h"

#include "pipeline/line_by_line.h"
#include "pipeline/merged_runs.h"
#include "pipeline/whole_image.h"
#include "text/text_writer.h"

namespace pixtrace {

void RunRows(PixelRun& run, WholeImageMarks* marks, bool merge) {
  RowSource rows = run.Rows();
  const RowRange range{run.geometry().width, run.geometry().height};
  if (merge) {
    MergeRows(run, rows, range, marks);
  } else if (marks != nullptr) {
    WholeImageRows(run, rows, range, *marks);
  } else {
    LineByLineRows(run, rows, range);
  }
  if (marks != nullptr) WriteText(run.scriptFile, "WINDOW FIT;", Separator::lineEnd);
}

}  // namespace pixtrace
