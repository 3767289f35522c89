#include "app/mark_contours.h"

#include "text/text_writer.h"
#include "script/contour_circles.h"
#include "trace/contour_passes.h"
#include "script/packed_circles.h"
#include "trace/packed_contour.h"
#include "model/run_state.h"

namespace pixtrace {

namespace {

void AnnounceContours(RunState& state) {
  WriteText(state.console,
            "Ich ermittle Konturen! / Detecting contours (see Layer 199)",
            Separator::lineEnd);
  state.console.Flush();  // shown while the contour is worked out
}

}  // namespace

void MarkContours(RunState& state) {
  AnnounceContours(state);
  const int32_t width = state.geometry.width;
  const int32_t height = state.geometry.height;
  // A picture that does not fit its grid goes the checked way, so error 9
  // comes at the very access that leaves the grid.
  if (ContourRangeFits(state.markGrid, width, height)) {
    MarkContourCellsFast(state.markGrid, width, height);
  } else {
    MarkContourCellsChecked(state.markGrid, width, height);
  }
  WriteContourCircles(state.scriptFile, state.markGrid, width, height, state.settings);
}

void MarkContoursPacked(RunState& state, PackedMarks& marks) {
  AnnounceContours(state);
  const int32_t width = state.geometry.width;
  const int32_t height = state.geometry.height;
  MarkPackedContour(marks, width, height);
  WritePackedCircles(state.scriptFile, marks, width, height, state.settings);
}

}  // namespace pixtrace
