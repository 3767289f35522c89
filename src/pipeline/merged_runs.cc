#include "pipeline/merged_runs.h"

#include "bitmap/decoded_rows.h"
#include "bitmap/unpack_row.h"
#include "pipeline/row_source_of.h"
#include "pipeline/whole_image_marks.h"
#include "script/merged_rects.h"
#include "text/text_writer.h"

namespace pixtrace {

void RunWholeImageMerged(RunState& state, WholeImageMarks& marks) {
  DecodedRows decoded(state.bitmapFile, state.geometry);
  const RowSource rows = RowSourceOf(state, decoded);
  const int32_t width = state.geometry.width;
  const int32_t height = state.geometry.height;
  MergedRects rects(state.scriptFile, kWholeImageTexts, state.settings.scaleX,
                    state.settings.scaleY);
  for (int64_t row = 1; row <= height; ++row) {
    const auto r = static_cast<int32_t>(row);
    marks.UnpackRow(rows, r);
    rects.AddRow(state.markGrid, r, width, r);
  }
  rects.Finish();
  WriteText(state.scriptFile, "WINDOW FIT;", Separator::lineEnd);
}

void RunLineByLineMerged(RunState& state) {
  DecodedRows decoded(state.bitmapFile, state.geometry);
  const RowSource rows = RowSourceOf(state, decoded);
  const int32_t width = state.geometry.width;
  const int32_t height = state.geometry.height;
  MergedRects rects(state.scriptFile, kLineByLineTexts, state.settings.scaleX,
                    state.settings.scaleY);
  for (int64_t row = 1; row <= height; ++row) {
    const auto r = static_cast<int32_t>(row);
    UnpackRow(rows, state.markGrid, 0);
    rects.AddRow(state.markGrid, 0, width, r);
  }
  rects.Finish();
}

}  // namespace pixtrace
