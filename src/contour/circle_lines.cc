#include "contour/circle_lines.h"

#include <cstring>

#include "console/number_format.h"
#include "console/text_writer.h"

namespace pixtrace {

void WriteContourOpening(ScriptFile& out) {
  WriteText(out, "LAYER 199 Contour;", Separator::lineEnd);
  WriteText(out, "DISPLAY NONE 199;", Separator::lineEnd);
  WriteText(out, "CHANGE LAYER 199;", Separator::lineEnd);
  WriteText(out, "CHANGE WIDTH 0;", Separator::lineEnd);
}

CircleLines::CircleLines(ScriptFile& out, float scaleX, float scaleY)
    : out_(out), scaleX_(scaleX), scaleY_(scaleY) {
  std::memcpy(line_, "CIRCLE (", 8);
}

void CircleLines::StartColumn(int32_t column) {
  xSize_ = AppendCoordField(x_, static_cast<double>(column) * scaleX_);
  std::memcpy(line_ + 8, x_, static_cast<std::size_t>(xSize_));
  line_[8 + xSize_] = ' ';
  rowStart_ = 9 + xSize_;
}

void CircleLines::Write(int32_t row) {
  const double y = static_cast<double>(row) * scaleY_;
  char* p = line_ + rowStart_;
  p += AppendCoordField(p, y);
  std::memcpy(p, ") (", 3);
  p += 3;
  std::memcpy(p, x_, static_cast<std::size_t>(xSize_));
  p += xSize_;
  *p++ = ' ';
  p += AppendCoordField(p, y + static_cast<double>(scaleY_) / 2);
  std::memcpy(p, ");", 2);
  p += 2;
  out_.Append(line_, static_cast<std::size_t>(p - line_));
  out_.LineEnd();
}

}  // namespace pixtrace
