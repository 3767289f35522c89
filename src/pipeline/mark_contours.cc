#include "pipeline/mark_contours.h"

#include "text/text_writer.h"

namespace pixtrace {

void MarkContours(RunState& state, WholeImageMarks& marks) {
  WriteText(state.console, "Ich ermittle Konturen! / Detecting contours (see Layer 199)",
            Separator::lineEnd);
  state.console.Flush();  // shown while the contour is worked out
  marks.TraceContour(state.scriptFile, state.geometry.width, state.geometry.height, state.settings);
}

}  // namespace pixtrace
