#include "script/line_by_line.h"

#include "bitmap/unpack_row.h"
#include "console/text_writer.h"
#include "run/run_state.h"
#include "script/row_rects.h"

namespace pixtrace {

void RunLineByLine(RunState& state) {
  Console& console = state.console;
  const int32_t height = state.geometry.height;
  WriteText(console, "Y=", Separator::none);
  WriteNumber(console, height, Separator::none);
  for (int64_t row = 1; row <= height; ++row) {
    const auto r = static_cast<int32_t>(row);
    // The row number overwrites the one before, from column 10 on.
    console.MoveToColumn(10);
    WriteNumber(console, r, Separator::none);
    console.Flush();  // the counter shows the progress as it happens
    UnpackRow(state, 0);
    WriteRowRects(state, 0, r, kLineByLineTexts);
  }
  // The counter's line stays open; the colour report's first line end ends it.
}

}  // namespace pixtrace
