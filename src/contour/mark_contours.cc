#include "contour/mark_contours.h"

#include "console/text_writer.h"
#include "contour/contour_circles.h"
#include "contour/contour_passes.h"
#include "run/run_state.h"

namespace pixtrace {

void MarkContours(RunState& state) {
  WriteText(state.console,
            "Ich ermittle Konturen! / Detecting contours (see Layer 199)",
            Separator::lineEnd);
  state.console.Flush();  // shown while the contour is worked out
  const int32_t width = state.geometry.width;
  const int32_t height = state.geometry.height;
  // A picture that does not fit its grid goes the checked way, so error 9
  // comes at the very access that leaves the grid.
  if (ContourRangeFits(state.markGrid, width, height)) {
    MarkContourCellsFast(state.markGrid, width, height);
  } else {
    MarkContourCellsChecked(state.markGrid, width, height);
  }
  WriteContourCircles(state);
}

}  // namespace pixtrace
