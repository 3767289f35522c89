#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/files.h"
#include "io/line_writer.h"
#include "model/run_settings.h"
#include "script/field_table.h"

namespace pixtrace {

// The four lines that open the contour section: layer 199 named Contour,
// shown alone, current, line width 0.
void WriteContourOpening(ScriptFile& out);

// The lines "CIRCLE (X Y) (X Y2);" of one attempt, built in place. X is the
// same for every circle of a column, so it is formatted once per column;
// the Y values come from the attempt's tables per row.
class CircleLines {
 public:
  // Every X moved by shift.x and every Y by shift.y.
  CircleLines(ScriptFile& out, float scaleX, float scaleY, DrawingShift shift = {});

  void StartColumn(int32_t column);
  // The circle of the current column in `row`.
  void Write(int32_t row) {
    // The fixed copies below may write up to a field's room past the
    // line's end; the writer's room counts them.
    char* p = lines_.Begin();
    std::memcpy(p, head_, sizeof head_);  // "CIRCLE (", X and one blank
    p += headSize_;
    p += rowY_.Append(p, row);
    std::memcpy(p, ") (", 3);
    p += 3;
    std::memcpy(p, x_, sizeof x_);
    p += xSize_;
    *p++ = ' ';
    p += rowY2_.Append(p, row);
    std::memcpy(p, ");", 2);
    p += 2;
    lines_.End(p, columnMarked_ || rowY_.marked() || rowY2_.marked());
  }

 private:
  // "CIRCLE (" and four fields of at most 32 characters with their literals.
  static constexpr std::size_t kMost = 8 + 4 * 32 + 7 + 1;

  LineWriter lines_;
  double scaleX_;
  double shiftX_;
  FieldTable rowY_;
  FieldTable rowY2_;
  char x_[32] = {};
  int xSize_ = 0;
  char head_[48] = {};  // "CIRCLE (", X and one blank
  int headSize_ = 0;
  bool columnMarked_ = false;  // X holds the overflow mark "%"
};

}  // namespace pixtrace
