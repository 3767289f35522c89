#include "script/rect_lines.h"

#include <cstring>

#include "console/number_format.h"

namespace pixtrace {

namespace {

// The widest CoordField that AppendCoordField writes.
constexpr std::size_t kFieldRoom = 32;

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

void RowLines::Start(int32_t x) {
  if (line_ == nullptr) PrepareRow();
  char* p = line_ + startX_.before.size();
  p += columns_.Append(p, x);
  open_ = Copy(p, std::string_view(middle_, middleSize_));
}

void RowLines::End(int32_t x) {
  char* p = open_;
  p += columns_.Append(p, x);
  p = Copy(p, std::string_view(tail_, tailSize_));
  out_.AppendLine(line_, static_cast<std::size_t>(p - line_));
}

void RowLines::PrepareRow() {
  const std::size_t literals = startX_.before.size() + startX_.after.size() +
                               startY_.before.size() + startY_.after.size() +
                               endX_.before.size() + endX_.after.size() +
                               endY_.before.size() + endY_.after.size();
  // The line with four fields, and the middle and the tail with one each.
  const std::size_t need = 3 * literals + 6 * kFieldRoom;
  char* storage = local_.data();
  if (need > local_.size()) {
    heap_.resize(need);
    storage = heap_.data();
  }
  line_ = storage;
  Copy(line_, startX_.before);
  middle_ = line_ + literals + 4 * kFieldRoom;
  tail_ = middle_ + literals + kFieldRoom;

  // X1 is followed by the Y1 piece and the literals before X2.
  char* p = Copy(middle_, startX_.after);
  p = Copy(p, startY_.before);
  p += AppendCoordField(p, (static_cast<double>(rowNumber_) - 0.5) * scaleY_);
  p = Copy(p, startY_.after);
  p = Copy(p, endX_.before);
  middleSize_ = static_cast<std::size_t>(p - middle_);

  // X2 is followed by the Y2 piece.
  p = Copy(tail_, endX_.after);
  p = Copy(p, endY_.before);
  p += AppendCoordField(p, (static_cast<double>(rowNumber_) + 0.5) * scaleY_);
  p = Copy(p, endY_.after);
  tailSize_ = static_cast<std::size_t>(p - tail_);
}

}  // namespace pixtrace
