#include "pipeline/whole_image.h"

#include <memory>

#include "pipeline/row_source_of.h"
#include "pipeline/rows_in_parallel.h"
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
  // The columns formatted ahead, for the threads that share them.
  RectLines lines(state.scriptFile, kWholeImageTexts, state.settings.scaleX, state.settings.scaleY);
  lines.PrepareColumns(width);
  UnpackAndWriteRows(
      state.scriptFile, state.colorCounts, height, state.platform.ThreadCount(),
      [&](int32_t row) { marks.UnpackRow(rows, row); },
      [&](ScriptFile& file) -> ItemWriter {
        auto own = std::make_shared<RectLines>(file, lines);
        return [own, &marks, width](int64_t row) {
          marks.WriteRowRects(*own, static_cast<int32_t>(row), width);
        };
      });
  WriteText(state.scriptFile, "WINDOW FIT;", Separator::lineEnd);
}

}  // namespace pixtrace
