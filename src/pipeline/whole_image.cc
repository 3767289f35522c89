#include "pipeline/whole_image.h"

#include <memory>

#include "pipeline/rows_in_parallel.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

void AnnouncePixelPhase(Console* console) {
  if (console == nullptr) return;
  WriteText(*console,
            "Bitte etwas Geduld, ich bin besch\x84"
            "ftigt! / Please be patient, I'm busy",
            Separator::lineEnd);
  // Shown before the long work starts, not when the console is next read.
  console->Flush();
}

}  // namespace

void WholeImageRows(PixelRun& run, RowSource& rows, RowRange range, WholeImageMarks& marks) {
  AnnouncePixelPhase(run.console);
  const int32_t width = range.width;
  // The columns formatted ahead, for the threads that share them.
  RectLines lines(run.scriptFile, kWholeImageTexts, run.settings.scaleX, run.settings.scaleY,
                  run.settings.shift);
  lines.PrepareColumns(width);
  UnpackAndWriteRows(
      run.scriptFile, run.colorCounts, range.height, run.platform.ThreadCount(),
      [&](int32_t row) {
        marks.UnpackRow(rows, row);
        if (run.checks != nullptr) marks.CheckRow(*run.checks, row);
      },
      [&](ScriptFile& file) -> ItemWriter {
        auto own = std::make_shared<RectLines>(file, lines);
        return [own, &marks, width](int64_t row) {
          marks.WriteRowRects(*own, static_cast<int32_t>(row), width);
        };
      });
}

}  // namespace pixtrace
