#include "script/wire_lines.h"

#include "script/rect_lines.h"

namespace pixtrace {

WireLines::WireLines(ScriptFile& out, float scaleX, float scaleY, DrawingShift shift)
    : out_(out), columns_(HalfBelow), rows_(HalfBelow) {
  columns_.Use(scaleX, shift.x);
  rows_.Use(scaleY, shift.y);
}

void WireLines::AppendPoint(CellCorner corner) {
  char field[rectlines::kFieldRoom];
  line_ += '(';
  line_.append(field, static_cast<std::size_t>(columns_.Append(field, corner.x)));
  line_ += ' ';
  line_.append(field, static_cast<std::size_t>(rows_.Append(field, corner.y)));
  line_ += ')';
}

void WireLines::Write(std::span<const CellCorner> corners) {
  if (corners.empty()) return;
  line_ = "WIRE 0";
  for (const CellCorner corner : corners) {
    line_ += ' ';
    AppendPoint(corner);
  }
  line_ += ' ';
  AppendPoint(corners.front());
  line_ += ';';
  out_.Append(line_.data(), line_.size());
  out_.LineEnd();
}

}  // namespace pixtrace
