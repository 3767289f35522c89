#include "pipeline/whole_image.h"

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
  RectLines lines(run.scriptFile, kWholeImageTexts, run.settings.scaleX, run.settings.scaleY,
                  run.settings.shift);
  // A run ends at most at the width.
  lines.ReserveColumns(width);
  for (int32_t row = 1; row <= range.height; ++row) {
    marks.UnpackRow(rows, row);
    marks.WriteAndCheckRow(lines, run.checks, row, width);
  }
}

}  // namespace pixtrace
