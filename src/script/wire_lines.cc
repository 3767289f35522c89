/*
 * Turns each outline into one WIRE line, built in a buffer that is first made large enough for the
 * whole line. Write then adds the head, the corners and the first corner again, and hands the line
 * over with a mark if either field table reports one.
 */
#include "script/wire_lines.h"

#include <algorithm>
#include <cstring>

#include "script/rect_lines.h"

namespace pixtrace {

namespace {

constexpr char kHead[] = "WIRE 0";
constexpr std::size_t kHeadSize = sizeof kHead - 1;
// A blank and a point: "(", a field, a blank, a field, ")"; each field
// takes the room of its fixed-size copy.
constexpr std::size_t kPointRoom = 1 + 1 + rectlines::kFieldRoom + 1 + rectlines::kFieldRoom + 1;

}  // namespace

WireLines::WireLines(ScriptFile& out, float scaleX, float scaleY, DrawingShift shift)
    : out_(out), columns_(HalfBelow), rows_(HalfBelow) {
  columns_.Use(scaleX, shift.x);
  rows_.Use(scaleY, shift.y);
}

char* WireLines::AppendPoint(char* p, CellCorner corner) {
  *p++ = ' ';
  *p++ = '(';
  p += columns_.Append(p, corner.x);
  *p++ = ' ';
  p += rows_.Append(p, corner.y);
  *p++ = ')';
  return p;
}

void WireLines::Write(std::span<const CellCorner> corners) {
  if (corners.empty()) return;
  // Counts the repeated first point and the closing ";", because AppendPoint checks no bounds.
  const std::size_t most = kHeadSize + (corners.size() + 1) * kPointRoom + 1;
  if (most > most_) {
    // At least doubling keeps slowly growing outlines from remaking the writer each time.
    most_ = std::max(most, 2 * most_);
    lines_.emplace(out_, most_, LineKind::wire);
  }
  char* p = lines_->Begin();
  std::memcpy(p, kHead, kHeadSize);
  p += kHeadSize;
  for (const CellCorner corner : corners) p = AppendPoint(p, corner);
  p = AppendPoint(p, corners.front());
  *p++ = ';';
  lines_->End(p, columns_.marked() || rows_.marked());
}

}  // namespace pixtrace
