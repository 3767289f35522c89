#pragma once

namespace pixtrace {

struct RunState;

// Turns the marks of the whole-image grid into contour marks in place and
// then writes the contour circles.
void MarkContours(RunState& state);

}  // namespace pixtrace
