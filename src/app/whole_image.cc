#include "app/whole_image.h"

#include "bitmap/unpack_packed_row.h"
#include "bitmap/unpack_row.h"
#include "text/text_writer.h"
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
  const int32_t height = state.geometry.height;
  for (int64_t row = 1; row <= height; ++row) {
    const auto r = static_cast<int32_t>(row);
    UnpackRow(state, r);
    WriteRowRects(state, r, r, kWholeImageTexts);
  }
  WriteText(state.scriptFile, "WINDOW FIT;", Separator::lineEnd);
}

void RunWholeImagePacked(RunState& state, PackedMarks& marks) {
  AnnouncePixelPhase(state);
  const int32_t height = state.geometry.height;
  for (int64_t row = 1; row <= height; ++row) {
    const auto r = static_cast<int32_t>(row);
    UnpackPackedRow(state, marks, r);
    WritePackedRowRects(state, marks.Row(r), r);
  }
  WriteText(state.scriptFile, "WINDOW FIT;", Separator::lineEnd);
}

}  // namespace pixtrace
