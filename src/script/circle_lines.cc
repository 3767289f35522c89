/*
 * Supplies the parts of the circle lines that change once per attempt or column; the header's
 * templates put them together for each row. The constructor binds the row tables to scale and
 * shift, and StartColumn must come before the first circle, as it fills the head and X text that
 * every line copies.
 */
#include "script/circle_lines.h"

#include <cstring>
#include <string>

#include "text/number_format.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

// Y = r x scaleY, and Y2 = Y + scaleY / 2 (the divisor 2 is exact).
double RowY(int32_t row, float scale) {
  // Both factors are widened first, so the product is not rounded to single precision.
  return static_cast<double>(row) * static_cast<double>(scale);
}
double RowY2(int32_t row, float scale) { return RowY(row, scale) + static_cast<double>(scale) / 2; }

}  // namespace

void WriteContourOpening(ScriptFile& out) {
  WriteText(out, "LAYER 199 Contour;", Separator::lineEnd);
  WriteText(out, "DISPLAY NONE 199;", Separator::lineEnd);
  WriteText(out, "CHANGE LAYER 199;", Separator::lineEnd);
  WriteText(out, "CHANGE WIDTH 0;", Separator::lineEnd);
}

CircleLines::CircleLines(ScriptFile& out, float scaleX, float scaleY, DrawingShift shift)
    : lines_(out, kMost, LineKind::circle),
      scaleX_(scaleX),
      shiftX_(shift.x),
      scaleY_(scaleY),
      shiftY_(shift.y),
      rowY_(RowY),
      rowY2_(RowY2) {
  std::memcpy(head_, "CIRCLE (", 8);
  rowY_.Use(scaleY, shift.y);
  rowY2_.Use(scaleY, shift.y);
}

void CircleLines::StartColumn(int32_t column) {
  xSize_ = AppendCoordField(x_, Shifted(static_cast<double>(column) * scaleX_, shiftX_));
  std::memcpy(head_ + 8, x_, static_cast<std::size_t>(xSize_));
  head_[8 + xSize_] = ' ';
  // Eight characters of "CIRCLE (", the X field and the blank.
  headSize_ = 9 + xSize_;
  columnMarked_ = CoordFieldMarked(x_, xSize_);
}

// Passes the row formulas with scale and shift, so the receiver can work out each Y itself.
HandedLines CircleLines::Handed() const {
  HandedLines handed;
  handed.head.assign(head_, static_cast<std::size_t>(headSize_));
  handed.middle = ") (" + std::string(x_, static_cast<std::size_t>(xSize_)) + " ";
  handed.tail = ");";
  handed.first = {RowY, scaleY_, shiftY_};
  handed.second = {RowY2, scaleY_, shiftY_};
  return handed;
}

}  // namespace pixtrace
