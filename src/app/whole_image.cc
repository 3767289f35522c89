#include "app/whole_image.h"

#include "bitmap/unpack_packed_row.h"
#include "bitmap/unpack_row.h"
#include "text/text_writer.h"
#include "app/row_source_of.h"
#include "model/run_state.h"
#include "script/packed_rects.h"
#include "script/row_rects.h"

namespace pixtrace {

namespace {

void AnnouncePixelPhase(RunState& state) {
  WriteText(state.console,
            "Bitte etwas Geduld, ich bin besch\x84"
            "ftigt! / Please be patient, I'm busy",
            Separator::lineEnd);
  // Shown before the long work starts, not when the console is next read.
  state.console.Flush();
}

}  // namespace

void RunWholeImage(RunState& state) {
  AnnouncePixelPhase(state);
  DecodedRows decoded(state.bitmapFile, state.geometry);
  const RowSource rows = RowSourceOf(state, decoded);
  const int32_t width = state.geometry.width;
  const int32_t height = state.geometry.height;
  RectLines lines(state.scriptFile, kWholeImageTexts, state.settings.scaleX, state.settings.scaleY);
  for (int64_t row = 1; row <= height; ++row) {
    const auto r = static_cast<int32_t>(row);
    UnpackRow(rows, state.markGrid, r);
    WriteRowRects(lines, state.markGrid, r, width, r);
  }
  WriteText(state.scriptFile, "WINDOW FIT;", Separator::lineEnd);
}

void RunWholeImagePacked(RunState& state, PackedMarks& marks) {
  AnnouncePixelPhase(state);
  DecodedRows decoded(state.bitmapFile, state.geometry);
  const RowSource rows = RowSourceOf(state, decoded);
  const int32_t width = state.geometry.width;
  const int32_t height = state.geometry.height;
  RectLines lines(state.scriptFile, kWholeImageTexts, state.settings.scaleX, state.settings.scaleY);
  for (int64_t row = 1; row <= height; ++row) {
    const auto r = static_cast<int32_t>(row);
    UnpackPackedRow(rows, marks, r);
    WritePackedRowRects(lines, marks.Row(r), width, r);
  }
  WriteText(state.scriptFile, "WINDOW FIT;", Separator::lineEnd);
}

}  // namespace pixtrace
