#include "contour/circle_lines.h"

#include <cstring>

#include "console/number_format.h"
#include "console/text_writer.h"

namespace pixtrace {

namespace {

// Y = r x scaleY, and Y2 = Y + scaleY / 2 (the divisor 2 is exact).
double RowY(int32_t row, float scale) {
  return static_cast<double>(row) * static_cast<double>(scale);
}
double RowY2(int32_t row, float scale) {
  return RowY(row, scale) + static_cast<double>(scale) / 2;
}

FieldTable& RowYFields() {
  static FieldTable table(RowY);
  return table;
}
FieldTable& RowY2Fields() {
  static FieldTable table(RowY2);
  return table;
}

}  // namespace

void WriteContourOpening(ScriptFile& out) {
  WriteText(out, "LAYER 199 Contour;", Separator::lineEnd);
  WriteText(out, "DISPLAY NONE 199;", Separator::lineEnd);
  WriteText(out, "CHANGE LAYER 199;", Separator::lineEnd);
  WriteText(out, "CHANGE WIDTH 0;", Separator::lineEnd);
}

CircleLines::CircleLines(ScriptFile& out, float scaleX, float scaleY)
    : out_(out), scaleX_(scaleX), rowY_(RowYFields()), rowY2_(RowY2Fields()) {
  std::memcpy(line_, "CIRCLE (", 8);
  rowY_.Use(scaleY);
  rowY2_.Use(scaleY);
}

void CircleLines::StartColumn(int32_t column) {
  xSize_ = AppendCoordField(x_, static_cast<double>(column) * scaleX_);
  std::memcpy(line_ + 8, x_, static_cast<std::size_t>(xSize_));
  line_[8 + xSize_] = ' ';
  rowStart_ = 9 + xSize_;
}

void CircleLines::Write(int32_t row) {
  // Built straight in the file's buffer where there is room: the fixed
  // copies below may write up to a field's room past the line's end.
  constexpr std::size_t kMost = sizeof line_;
  char* start = out_.LineRoom(kMost);
  char* p = start;
  if (p == nullptr) {
    p = line_ + rowStart_;
  } else {
    std::memcpy(p, line_, 48);  // "CIRCLE (", X and one blank
    p += rowStart_;
  }
  p += rowY_.Append(p, row);
  std::memcpy(p, ") (", 3);
  p += 3;
  std::memcpy(p, x_, sizeof x_);
  p += xSize_;
  *p++ = ' ';
  p += rowY2_.Append(p, row);
  std::memcpy(p, ");", 2);
  p += 2;
  if (start == nullptr) {
    out_.AppendLine(line_, static_cast<std::size_t>(p - line_));
  } else {
    out_.EndLineAt(p);
  }
}

}  // namespace pixtrace
