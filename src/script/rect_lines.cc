#include "script/rect_lines.h"

#include <cstring>

#include "text/number_format.h"

namespace pixtrace {

namespace {

using rowlines::kFieldRoom;
using rowlines::kPieceRoom;

char* Copy(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// X1 = (x - 0.5) x scaleX at a run's first column x, and X2 = ((x - 1) +
// 0.5) x scaleX at the first column x after it: both sums are exact, so the
// two are the same double and share one table.
double HalfBelow(int32_t x, float scale) {
  return (static_cast<double>(x) - 0.5) * static_cast<double>(scale);
}

FieldTable& ColumnFields() {
  static FieldTable table(HalfBelow);
  return table;
}

}  // namespace

RowLines::Pieces RowLines::Split(std::string_view text) {
  const std::size_t at = text.find(kCoordField);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + kCoordField.size())};
}

RowLines::RowLines(ScriptFile& out, const RectTexts& texts, int32_t rowNumber,
                   float scaleX, float scaleY)
    : out_(out),
      columns_(ColumnFields()),
      startX_(Split(texts.startX)),
      startY_(Split(texts.startY)),
      endX_(Split(texts.endX)),
      endY_(Split(texts.endY)),
      rowNumber_(rowNumber),
      scaleY_(scaleY) {
  columns_.Use(scaleX);
}

void RowLines::PrepareRow() {
  const std::size_t literals = startX_.before.size() + startX_.after.size() +
                               startY_.before.size() + startY_.after.size() +
                               endX_.before.size() + endX_.after.size() +
                               endY_.before.size() + endY_.after.size();
  // A line: its literals and four fields, and room for the last copy.
  most_ = literals + 4 * kFieldRoom + kPieceRoom;
  // The head, the middle with one field, the tail with one field, each with
  // room for its copy, then the line.
  const std::size_t piece = literals + kFieldRoom + kPieceRoom;
  storage_.assign(3 * piece + most_, ' ');
  char* head = storage_.data();
  char* middle = head + piece;
  char* tail = middle + piece;
  line_ = tail + piece;

  head_ = {head, static_cast<std::size_t>(Copy(head, startX_.before) - head)};

  // X1 is followed by the Y1 piece and the literals before X2.
  char* p = Copy(middle, startX_.after);
  p = Copy(p, startY_.before);
  p += AppendCoordField(p, (static_cast<double>(rowNumber_) - 0.5) * scaleY_);
  p = Copy(p, startY_.after);
  p = Copy(p, endX_.before);
  middle_ = {middle, static_cast<std::size_t>(p - middle)};

  // X2 is followed by the Y2 piece.
  p = Copy(tail, endX_.after);
  p = Copy(p, endY_.before);
  p += AppendCoordField(p, (static_cast<double>(rowNumber_) + 0.5) * scaleY_);
  p = Copy(p, endY_.after);
  tail_ = {tail, static_cast<std::size_t>(p - tail)};
}

}  // namespace pixtrace
