#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "model/cell_corner.h"
#include "model/mark_grid.h"
#include "model/packed_marks.h"

// The outlines of the drawn cells of rows 1..height and columns 0..width-1
// (a cell outside them counts as undrawn, so the picture's border is an
// edge like any other). Every edge between a drawn and an undrawn cell lies
// on exactly one outline, and an outline runs along such edges only.
//
// An outline walks with the drawn cells on its right: outer outlines run
// clockwise, holes anticlockwise. Where two drawn cells meet only at a
// corner, the outline turns round the corner of the cell it follows: cells
// that touch only at corners are never joined through that point, so each
// outline is the border of cells joined by their edges (it may touch
// itself there, never cross itself).
//
// Each outline is given to the sink once, as its corners in order (the
// points where it turns, none in the middle of a straight stretch), the
// first not repeated at the end. It starts at the left end of its lowest,
// leftmost upper edge of a drawn cell, heading right; the outlines come in
// the order of those starts, row by row from row 1, left to right. The work
// is linear in the picture: a scan for starts and one step per edge.

namespace pixtrace {

using OutlineSink = std::function<void(std::span<const CellCorner> corners)>;

// On the byte grid (cells not 0 are drawn); rows 1..height and columns
// 0..width-1 must lie inside it, or it is error 9 before any outline.
void TraceOutlines(const MarkGrid& grid, int32_t width, int32_t height, const OutlineSink& sink);

// On packed marks, with nothing set beyond the picture's columns; rows
// 1..height and columns 0..width-1 must lie inside them (error 9 if not).
void TraceOutlines(const PackedMarks& marks, int32_t width, int32_t height,
                   const OutlineSink& sink);

}  // namespace pixtrace
