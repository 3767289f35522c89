#pragma once

#include <cstdint>
#include <cstring>

#include "io/files.h"
#include "script/field_table.h"

namespace pixtrace {

// The four lines that open the contour section: layer 199 named Contour,
// shown alone, current, line width 0.
void WriteContourOpening(ScriptFile& out);

// One line "CIRCLE (X Y) (X Y2);" built in place. X is the same for every
// circle of a column, so it is formatted once per column.
class CircleLines {
 public:
  CircleLines(ScriptFile& out, float scaleX, float scaleY);

  void StartColumn(int32_t column);
  // The circle of the current column in `row`.
  void Write(int32_t row) {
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

 private:
  ScriptFile& out_;
  double scaleX_;
  FieldTable& rowY_;
  FieldTable& rowY2_;
  char x_[32] = {};
  int xSize_ = 0;
  int rowStart_ = 0;
  // "CIRCLE (" and four fields of at most 32 characters with their literals.
  char line_[8 + 4 * 32 + 7 + 1] = {};
};

}  // namespace pixtrace
