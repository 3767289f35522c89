#include "script/rect_lines.h"

#include <cstring>

#include "text/number_format.h"

namespace pixtrace {

namespace {

using rectlines::kFieldRoom;
using rectlines::kPieceRoom;

char* Copy(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

// X1 = (x - 0.5) x scaleX at a run's first column x, and X2 = ((x - 1) +
// 0.5) x scaleX at the first column x after it: both sums are exact, so the
// two are the same double and share one table.
double HalfBelow(int32_t x, float scale) {
  return (static_cast<double>(x) - 0.5) * static_cast<double>(scale);
}

RectLines::Pieces RectLines::Split(std::string_view text) {
  const std::size_t at = text.find(kCoordField);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + kCoordField.size())};
}

std::size_t RectLines::Literals() const {
  return startX_.before.size() + startX_.after.size() + startY_.before.size() +
         startY_.after.size() + endX_.before.size() + endX_.after.size() + endY_.before.size() +
         endY_.after.size();
}

// A line holds its literals and four fields, and room for the last copy.
// The head, the middle with one field and the tail with one field each have
// room for their copy.
RectLines::RectLines(ScriptFile& out, const RectTexts& texts, float scaleX, float scaleY,
                     DrawingShift shift)
    : shift_(shift),
      scaleX_(scaleX),
      startX_(Split(texts.startX)),
      startY_(Split(texts.startY)),
      endX_(Split(texts.endX)),
      endY_(Split(texts.endY)),
      lines_(out, Literals() + 4 * kFieldRoom + kPieceRoom, LineKind::rect),
      columns_(HalfBelow),
      scaleY_(scaleY),
      pieceRoom_(Literals() + kFieldRoom + kPieceRoom),
      storage_(3 * pieceRoom_, ' '),
      fullYApart_(texts.fullYApart) {
  columns_.Use(scaleX, shift.x);
  char* head = storage_.data();
  head_ = {head, static_cast<std::size_t>(Copy(head, startX_.before) - head)};
  for (const Pieces& pieces : {startX_, startY_, endX_, endY_}) {
    for (const std::string_view literal : {pieces.before, pieces.after}) {
      if (literal.find('%') != std::string_view::npos) literalsMarked_ = true;
    }
  }
}

HandedLines RectLines::Handed() const {
  HandedLines handed;
  handed.head.assign(head_.text, head_.size);
  handed.middle.assign(middle_.text, middle_.size);
  handed.tail.assign(tail_.text, tail_.size);
  handed.first = handed.second = {HalfBelow, scaleX_, shift_.x};
  return handed;
}

// A Y value in CoordField, with a blank before it where it fills the field
// and the texts set such a field apart (a wider one is an overflow, which
// stays as it is).
int RectLines::YField(char* out, double value) const {
  const int size = AppendCoordField(out, value);
  if (!fullYApart_ || size != static_cast<int>(kCoordField.size()) || out[0] == ' ') return size;
  std::memmove(out + 1, out, static_cast<std::size_t>(size));
  out[0] = ' ';
  return size + 1;
}

void RectLines::PrepareRow() {
  char* middle = storage_.data() + pieceRoom_;
  char* tail = middle + pieceRoom_;
  const std::size_t y2At = endX_.after.size() + endY_.before.size();

  // X1 is followed by the Y1 piece and the literals before X2. Y1 is the
  // Y2 of the row before, (r - 0.5) and ((r - 1) + 0.5) being the same
  // exact sum: where that row was the one prepared last, its field is
  // copied.
  char* p = Copy(middle, startX_.after);
  p = Copy(p, startY_.before);
  char* y1 = p;
  if (preparedRow_ + 1 == rowNumber_) {
    std::memcpy(p, tail + y2At, y2Size_);
    p += y2Size_;
  } else {
    p += YField(p, Shifted((static_cast<double>(rowNumber_) - 0.5) * scaleY_, shift_.y));
  }
  const auto y1Size = static_cast<int>(p - y1);
  p = Copy(p, startY_.after);
  p = Copy(p, endX_.before);
  middle_ = {middle, static_cast<std::size_t>(p - middle)};

  // X2 is followed by the Y2 piece.
  p = Copy(tail, endX_.after);
  p = Copy(p, endY_.before);
  const int y2Size =
      YField(p, Shifted((static_cast<double>(rowNumber_) + 0.5) * scaleY_, shift_.y));
  p += y2Size;
  p = Copy(p, endY_.after);
  tail_ = {tail, static_cast<std::size_t>(p - tail)};
  // Then the line end and the next line's head: the joint of two lines.
  *p++ = '\r';
  *p++ = '\n';
  Copy(p, startX_.before);
  y2Size_ = static_cast<std::size_t>(y2Size);
  preparedRow_ = rowNumber_;
  rowReady_ = true;
  rowMarked_ =
      literalsMarked_ || CoordFieldMarked(y1, y1Size) || CoordFieldMarked(tail + y2At, y2Size);
}

}  // namespace pixtrace
