#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "io/files.h"
#include "io/line_writer.h"
#include "model/cell_corner.h"
#include "model/run_settings.h"
#include "script/field_table.h"

namespace pixtrace {

// The contour's closed outlines, one line each:
//   WIRE 0 (X0 Y0) (X1 Y1) ... (X0 Y0);
// width 0, the path closed by its first point again, each point written as
// a RECT line writes a corner ("(", X, one blank, Y, ")", both in the
// script's number field), so that the outline lies exactly on the
// rectangles' edges. Built in place, as the other lines are.
class WireLines {
 public:
  // Every X moved by shift.x and every Y by shift.y.
  WireLines(ScriptFile& out, float scaleX, float scaleY, DrawingShift shift);
  // One outline's corners, the first not repeated at the end.
  void Write(std::span<const CellCorner> corners);

 private:
  char* AppendPoint(char* p, CellCorner corner);

  ScriptFile& out_;
  FieldTable columns_;
  FieldTable rows_;
  // Made again, larger, for an outline longer than any before.
  std::optional<LineWriter> lines_;
  std::size_t most_ = 0;
};

}  // namespace pixtrace
