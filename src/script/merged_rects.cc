#include "script/merged_rects.h"

#include "text/number_format.h"
#include "text/text_writer.h"

namespace pixtrace {

MergedRects::MergedRects(ScriptFile& out, const RectTexts& texts, float scaleX, float scaleY,
                         DrawingShift shift)
    : out_(out),
      texts_(texts),
      scaleX_(static_cast<double>(scaleX)),
      scaleY_(static_cast<double>(scaleY)),
      shift_(shift) {}

void MergedRects::AddRow(const MarkGrid& grid, int32_t gridRow, int32_t width, int32_t rowNumber) {
  next_.clear();
  std::size_t open = 0;  // the first open rectangle not yet continued or closed
  // Each run of the row either continues the open rectangle of its very
  // columns or starts one; the open ones it passes are closed.
  auto take = [&](int32_t first, int32_t last) {
    while (open < open_.size() && open_[open].first < first) Write(open_[open++], lastRow_);
    if (open < open_.size() && open_[open].first == first && open_[open].last == last) {
      next_.push_back(open_[open++]);
    } else {
      next_.push_back({first, last, rowNumber});
    }
  };
  int32_t start = -1;
  for (int32_t x = 0; x < width; ++x) {
    const bool marked = grid.Get(gridRow, x) == 1;
    if (marked && start < 0) start = x;
    if (!marked && start >= 0) {
      take(start, x - 1);
      start = -1;
    }
  }
  if (start >= 0) take(start, width - 1);
  while (open < open_.size()) Write(open_[open++], lastRow_);
  open_.swap(next_);
  lastRow_ = rowNumber;
}

void MergedRects::Finish() {
  for (const Rect& rect : open_) Write(rect, lastRow_);
  open_.clear();
}

// The corners as a one-row RECT computes them: the column or row exactly,
// 0.5 added or subtracted, times the scale, in double precision.
void MergedRects::Write(const Rect& rect, int32_t lastRow) {
  ++written_;
  WriteFormatted(out_, texts_.startX,
                 Shifted((static_cast<double>(rect.first) - 0.5) * scaleX_, shift_.x),
                 Separator::none);
  WriteY(texts_.startY, Shifted((static_cast<double>(rect.firstRow) - 0.5) * scaleY_, shift_.y),
         Separator::none);
  WriteFormatted(out_, texts_.endX,
                 Shifted((static_cast<double>(rect.last) + 0.5) * scaleX_, shift_.x),
                 Separator::none);
  WriteY(texts_.endY, Shifted((static_cast<double>(lastRow) + 0.5) * scaleY_, shift_.y),
         Separator::lineEnd);
}

// A Y value, with a blank before it where it fills its field and the texts
// set such a field apart, as RectLines writes it.
void MergedRects::WriteY(std::string_view text, double value, Separator separator) {
  char field[32];
  if (texts_.fullYApart && AppendCoordField(field, value) == static_cast<int>(kCoordField.size()) &&
      field[0] != ' ')
    WriteText(out_, " ", Separator::none);
  WriteFormatted(out_, text, value, separator);
}

}  // namespace pixtrace
