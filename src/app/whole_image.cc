/*
 * Converts a picture one row at a time: each row is unpacked into the caller's marks and its
 * rectangles go to the script straight after. The closing script command follows the last row.
 */
#include "app/whole_image.h"

#include "app/row_source_of.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

void AnnouncePixelPhase(Console& console) {
  WriteText(console,
            "Bitte etwas Geduld, ich bin besch\x84"
            "ftigt! / Please be patient, I'm busy",
            Separator::lineEnd);
  // Shown before the long work starts, not when the console is next read.
  console.Flush();
}

}  // namespace

void RunWholeImage(RunState& state, WholeImageMarks& marks) {
  AnnouncePixelPhase(state.console);
  DecodedRows decoded(state.bitmapFile, state.geometry);
  const RowSource rows = RowSourceOf(state, decoded);
  const int32_t width = state.geometry.width;
  const int32_t height = state.geometry.height;
  RectLines lines(state.scriptFile, kWholeImageTexts, state.settings.scaleX, state.settings.scaleY);
  // The counter is 64 bits wide so that the loop still ends, without overflow, at a height of
  // 2147483647.
  for (int64_t row = 1; row <= height; ++row) {
    const auto r = static_cast<int32_t>(row);
    marks.UnpackRow(rows, r);
    marks.WriteRowRects(lines, r, width);
  }
  WriteText(state.scriptFile, "WINDOW FIT;", Separator::lineEnd);
}

}  // namespace pixtrace
