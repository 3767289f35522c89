#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "io/files.h"
#include "model/mark_grid.h"
#include "script/rect_lines.h"

namespace pixtrace {

// Rectangles over several rows: a run of marked cells with the same first
// and last column on consecutive rows becomes one RECT, from the lower edge
// of its first row to the upper edge of its last. The cells drawn are
// exactly those of one RECT per run and row. A rectangle is written once the
// row after its last has no run of its columns; the rest at Finish.
class MergedRects {
 public:
  // Every X moved by shift.x and every Y by shift.y.
  MergedRects(ScriptFile& out, const RectTexts& texts, float scaleX, float scaleY,
              DrawingShift shift);

  // The runs of grid row `gridRow`, columns 0 .. width - 1, as row number
  // `rowNumber`; the rows come one after the other, ascending.
  void AddRow(const MarkGrid& grid, int32_t gridRow, int32_t width, int32_t rowNumber);
  // Writes the rectangles still open.
  void Finish();
  // The RECT lines written so far.
  int64_t written() const { return written_; }

 private:
  struct Rect {
    int32_t first;     // first column
    int32_t last;      // last column
    int32_t firstRow;  // row number of its first row
  };
  void Write(const Rect& rect, int32_t lastRow);
  void WriteY(std::string_view text, double value, Separator separator);

  ScriptFile& out_;
  const RectTexts& texts_;
  double scaleX_;
  double scaleY_;
  DrawingShift shift_;
  std::vector<Rect> open_;  // by first column, all ending at lastRow_
  std::vector<Rect> next_;
  int32_t lastRow_ = 0;
  int64_t written_ = 0;
};

}  // namespace pixtrace
