#pragma once

namespace pixtrace {

struct RunState;
class PackedMarks;

// Every stored row into its own grid row, its rectangles written at once;
// then "WINDOW FIT;".
void RunWholeImage(RunState& state);

// The same for a picture that fits packed marks (FitsPackedMarks), on
// `marks` freshly created for rows 0..height and columns 0..rowPixels: the
// same console line, the same script lines, in the same order.
void RunWholeImagePacked(RunState& state, PackedMarks& marks);

}  // namespace pixtrace
