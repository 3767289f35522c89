#pragma once

namespace pixtrace {

struct RunState;
class WholeImageMarks;

// The pixel rows with the rectangles of runs on consecutive rows merged
// (MergedRects), in whole-image mode on the run's byte grid `marks` (the
// contour follows from the same marks) and in line-by-line mode on its
// one-row grid. The same rows are read, counted and traced as without
// merging; only the RECT lines differ.
void RunWholeImageMerged(RunState& state, WholeImageMarks& marks);
void RunLineByLineMerged(RunState& state);

}  // namespace pixtrace
