#include "pipeline/line_by_line.h"

#include "bitmap/unpack_row.h"
#include "model/run_state.h"
#include "pipeline/row_source_of.h"
#include "script/row_rects.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

// The counter reaches the screen every so many rows and at the last one:
// live enough to watch, without a write to the terminal for every row of a
// picture with tens of thousands of them.
constexpr int64_t kRowsPerRefresh = 32;

}  // namespace

void RunLineByLine(RunState& state) {
  Console& console = state.console;
  DecodedRows decoded(state.bitmapFile, state.geometry);
  const RowSource rows = RowSourceOf(state, decoded);
  const int32_t width = state.geometry.width;
  const int32_t height = state.geometry.height;
  WriteText(console, "Y=", Separator::none);
  WriteNumber(console, height, Separator::none);
  RectLines lines(state.scriptFile, kLineByLineTexts, state.settings.scaleX, state.settings.scaleY);
  for (int64_t row = 1; row <= height; ++row) {
    const auto r = static_cast<int32_t>(row);
    // The row number overwrites the one before, from column 10 on.
    console.MoveToColumn(10);
    WriteNumber(console, r, Separator::none);
    if (row % kRowsPerRefresh == 1 || row == height) console.Flush();
    UnpackRow(rows, state.markGrid, 0);
    WriteRowRects(lines, state.markGrid, 0, width, r);
  }
  // The counter's line stays open; the colour report's first line end ends it.
}

}  // namespace pixtrace
