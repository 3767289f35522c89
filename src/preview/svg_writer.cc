/*
 * Turns shapes into an SVG document, written as text to an output file. The constructor writes the
 * header and background and fixes the scale that later coordinates pass through; then each shape
 * call lets Enter open a group for its kind, layer and width, or goes on in the one already open.
 * Text gathers in buffer_ and goes out in pieces of about 64 KiB. Finish has to come last: it
 * closes the open group and the document, flushes the rest, and is where a failed write comes to
 * light.
 */
#include "preview/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "preview/layer_colors.h"

namespace pixtrace {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;

// The layout editor shows the stop-mask layers hatched over what lies
// below, not filled.
bool Hatched(int layer) {
  constexpr int kTopStop = 29, kBottomStop = 30;
  return layer == kTopStop || layer == kBottomStop;
}

// A number for the header: up to six decimals, without trailing zeros.
std::string Decimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string result = text;
  while (result.back() == '0') result.pop_back();
  if (result.back() == '.') result.pop_back();
  return result == "-0" ? "0" : result;
}

}  // namespace

std::string XmlText(std::string_view text) {
  std::string safe;
  for (char c : text) {
    switch (c) {
      case '&': safe += "&amp;"; break;
      case '<': safe += "&lt;"; break;
      case '>': safe += "&gt;"; break;
      case '"': safe += "&quot;"; break;
      default: safe += c >= 0x20 && c < 0x7F ? c : '?';
    }
  }
  return safe;
}

SvgWriter::SvgWriter(OutputFile& out, const PictureBounds& bounds, double millimetresPerUnit,
                     const std::string& title, const std::string& description)
    : out_(out), hairline_(bounds.HairlineWidth()) {
  // An empty drawing still gets a valid document: one unit of background.
  double left = bounds.Empty() ? 0 : bounds.Left();
  double top = bounds.Empty() ? 1 : bounds.Top();
  double width = bounds.Empty() ? 1 : bounds.Width();
  double height = bounds.Empty() ? 1 : bounds.Height();
  // A drawing 0.002 units wide gets scale 1000 and a view 2 wide. One of 0.0000005 goes up to
  // 1000000 and stops there at 0.5, since the limit also ends the loop for a drawing of no size.
  constexpr double kLargestScale = 1e6;
  while (std::max(width, height) * scale_ < 1 && scale_ < kLargestScale) scale_ *= 1000;
  const std::string units =
      scale_ == 1 ? "" : "; SVG units of 1/" + Decimal(scale_) + " of the script's unit";
  left *= scale_;
  top *= scale_;
  width *= scale_;
  height *= scale_;
  std::string view =
      Decimal(left) + " " + Decimal(-top) + " " + Decimal(width) + " " + Decimal(height);
  Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  Put("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
      Decimal(width / scale_ * millimetresPerUnit) + "mm\" height=\"" +
      Decimal(height / scale_ * millimetresPerUnit) + "mm\" viewBox=\"" + view + "\">\n");
  Put("<title>" + XmlText(title) + "</title>\n");
  Put("<desc>" + XmlText(description + units) + "</desc>\n");
  Put("<rect x=\"" + Decimal(left) + "\" y=\"" + Decimal(-top) + "\" width=\"" + Decimal(width) +
      "\" height=\"" + Decimal(height) + "\" fill=\"" + ColorText(kBackground) + "\"/>\n");
}

int64_t SvgWriter::MicroUnits(double value) const {
  constexpr double kLargest = 4e18;  // differences of two stay inside 64 bits
  return std::llround(std::clamp(value * scale_ * 1e6, -kLargest, kLargest));
}

void SvgWriter::Put(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kFlushAt) Flush();
}

void SvgWriter::Flush() {
  // After the first failed write nothing more is written, but the buffer is still emptied, so
  // memory stays bounded while the remaining shapes come in.
  if (!error_ && !buffer_.empty()) error_ = out_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

// Micro units as a decimal number with no trailing zeros; a minus sign
// needs no blank before it.
void SvgWriter::PutNumber(int64_t microUnits) {
  char text[32];
  char* p = text + sizeof text;
  const bool negative = microUnits < 0;
  uint64_t value =
      negative ? 0 - static_cast<uint64_t>(microUnits) : static_cast<uint64_t>(microUnits);
  int64_t fraction = static_cast<int64_t>(value % 1000000);
  value /= 1000000;
  int decimals = 6;
  // 1250000 has the fraction 250000, cut to 25 with 2 decimals: "1.25". 5000 leaves 5 with 3
  // decimals, and the loop below runs by that count, which restores the zeros of "0.005".
  while (decimals > 0 && fraction % 10 == 0) {
    fraction /= 10;
    --decimals;
  }
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (negative) {
    *--p = '-';
  } else if (!buffer_.empty() && buffer_.back() >= '0' && buffer_.back() <= '9') {
    buffer_ += ' ';
  }
  // Appended directly, not through Put: a flush between two numbers would empty the buffer, and
  // the check for a preceding digit would then miss the first number and let the two run together.
  buffer_.append(p, static_cast<std::size_t>(text + sizeof text - p));
}

void SvgWriter::Leave() {
  // A rectangle group still has its path's d attribute open, which must be closed before the
  // group.
  if (group_ == Group::rects) Put("\"/>\n</g>\n");
  if (group_ == Group::circles || group_ == Group::wires) Put("</g>\n");
  group_ = Group::none;
}

void SvgWriter::Enter(Group group, int layer, double width) {
  // Circles and wires carry their stroke width on the group, so a new width needs a new group.
  if (group == group_ && layer == layer_ && (group == Group::rects || width == width_)) return;
  Leave();
  group_ = group;
  layer_ = layer;
  width_ = width;
  const std::string color = ColorText(LayerColor(layer));
  if (group == Group::rects) {
    std::string fill = color;
    if (Hatched(layer)) {
      // Diagonal lines of the layer's colour, four cells apart, half of
      // them drawn; defined before the layer's first rectangles.
      const std::string id = "hatch" + std::to_string(layer);
      // The pattern's id may occur only once in the document, so later groups of the layer refer
      // to the first definition.
      if (hatches_.insert(layer).second) {
        const double period = 4 * 4 * hairline_;  // the hairline is a quarter cell
        Put("<defs><pattern id=\"" + id +
            "\" patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\" width=\"");
        PutLength(period);
        Put("\" height=\"");
        PutLength(period);
        Put("\"><rect width=\"");
        PutLength(period / 2);
        Put("\" height=\"");
        PutLength(period);
        Put("\" fill=\"" + color + "\"/></pattern></defs>\n");
      }
      fill = "url(#" + id + ")";
    }
    Put("<g class=\"rects\" fill=\"" + fill + "\">\n<path d=\"");
    inPath_ = 0;
  } else if (group == Group::wires) {
    Put("<g class=\"wires\" fill=\"none\" stroke=\"" + color + "\" stroke-linecap=\"round\" " +
        "stroke-linejoin=\"round\" stroke-width=\"");
    PutLength(width > 0 ? width : hairline_);
    Put("\">\n");
  } else if (width == 0) {
    Put("<g class=\"circles\" fill=\"" + color + "\">\n");
  } else {
    Put("<g class=\"circles\" fill=\"none\" stroke=\"" + color + "\" stroke-width=\"");
    PutLength(width);
    Put("\">\n");
  }
}

void SvgWriter::Rect(const ScriptRect& rect) {
  // Negated comparisons drop a NaN coordinate too. Returning before Enter leaves no empty group
  // behind.
  if (!(rect.x2 > rect.x1) || !(rect.y2 > rect.y1)) return;
  Enter(Group::rects, rect.layer, 0);
  if (inPath_ == kRectsPerPath) {
    Put("\"/>\n<path d=\"");
    inPath_ = 0;
  }
  // The subpath starts at the top left corner (SVG's y points down).
  const int64_t x = MicroUnits(rect.x1);
  const int64_t y = MicroUnits(-rect.y2);
  if (inPath_ == 0) {
    Put("M");
    PutNumber(x);
    PutNumber(y);
  } else {
    // After z the current point is back at the subpath's start, so the offset is taken from there.
    // At scale 1 the rectangle (-0.5 0.5) (1.5 1.5) gives M-0.5-1.5h2v1h-2z, and (2.5 0.5) (3.5
    // 1.5) after it gives m3 0h1v1h-1z.
    Put("m");
    PutNumber(x - lastX_);
    PutNumber(y - lastY_);
  }
  // The size is the difference of the rounded edges, not a rounded size, so rectangles that share
  // an edge meet exactly and the relative offsets gather no error.
  const int64_t width = MicroUnits(rect.x2) - x;
  const int64_t height = MicroUnits(-rect.y1) - y;
  Put("h");
  PutNumber(width);
  Put("v");
  PutNumber(height);
  Put("h");
  PutNumber(-width);
  Put("z");
  lastX_ = x;
  lastY_ = y;
  ++inPath_;
}

void SvgWriter::Circle(const ScriptCircle& circle) {
  if (!(OuterRadius(circle) > 0)) return;
  Enter(Group::circles, circle.layer, circle.width);
  Put("<circle cx=\"");
  PutLength(circle.x);
  Put("\" cy=\"");
  PutLength(-circle.y);
  Put("\" r=\"");
  PutLength(circle.radius);
  Put("\"/>\n");
}

void SvgWriter::Wire(const ScriptWire& wire) {
  Enter(Group::wires, wire.layer, wire.width);
  Put("<path d=\"M");
  // The first point is read unchecked, as a wire has two or more. The points (0 0) (1 1) give M0
  // 0L1-1, and further pairs follow the same L.
  PutLength(wire.points[0].x);
  PutLength(-wire.points[0].y);
  Put("L");
  for (std::size_t k = 1; k < wire.points.size(); ++k) {
    PutLength(wire.points[k].x);
    PutLength(-wire.points[k].y);
  }
  Put("\"/>\n");
}

FileError SvgWriter::Finish() {
  Leave();
  Put("</svg>\n");
  Flush();
  return error_;
}

}  // namespace pixtrace
