#pragma once

namespace pixtrace {

struct RunState;
class PackedMarks;

// Turns the marks of the whole-image grid into contour marks in place and
// then writes the contour circles.
void MarkContours(RunState& state);

// The same on the packed marks of RunWholeImagePacked.
void MarkContoursPacked(RunState& state, PackedMarks& marks);

}  // namespace pixtrace
