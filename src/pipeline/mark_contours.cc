/*
 * Runs once the picture's rows have gone through the marks, which write the contour themselves.
 */
#include "pipeline/mark_contours.h"

#include "text/text_writer.h"

namespace pixtrace {

void MarkContours(PixelRun& run, WholeImageMarks& marks) {
  if (run.settings.contour == ContourStyle::none) return;
  if (run.console != nullptr) {
    WriteText(*run.console, "Ich ermittle Konturen! / Detecting contours (see Layer 199)",
              Separator::lineEnd);
    run.console->Flush();  // shown while the contour is worked out
  }
  // The picture's own width, without the fill columns that rowPixels includes.
  marks.TraceContour(run.scriptFile, run.geometry().width, run.geometry().height, run.settings);
}

}  // namespace pixtrace
