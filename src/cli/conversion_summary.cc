/*
 * Puts the facts of a finished conversion into words: a full summary, a one-line summary for runs
 * over several pictures, and a list of hints. Nothing here changes the facts or the script. Sizes
 * are computed from cell counts, scales and the grid unit, and are carried in millimetres until
 * they are printed. DrawnBox joins the boxes of the layers, and both summaries take the drawing's
 * size from it. Whether facts.layers is empty decides between the wording for one value or
 * selection and the wording by layers.
 */
#include "cli/conversion_summary.h"

#include <algorithm>
#include <cstdio>

#include "base/ascii_case.h"
#include "cli/layer_text.h"
#include "text/text_conversions.h"

namespace pixtrace {

namespace {

// The layout editor's drawing area.
constexpr double kLargestDrawingMm = 1600;
// Layers 1 to 16 get the copper hint, both ends included.
constexpr int32_t kLastCopperLayer = 16;
constexpr int64_t kManyObjects = 1000000;

// The format must take exactly two doubles, since the compiler cannot check a format passed in at
// run time. Text beyond 127 characters is cut, not written past the buffer.
std::string Printed(const char* format, double a, double b) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The mask drops the bits above the 24 of the colour, so the text is always "#" and six digits,
// which with the closing zero fills the eight bytes exactly.
std::string ColorText(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

// 1000 pixels at a scale of 0.05 with a millimetre grid give 50 mm.
double WidthMm(const ConversionFacts& facts) {
  return facts.width * static_cast<double>(facts.scaleX) * MillimetresPerUnit(facts.gridUnit);
}

double HeightMm(const ConversionFacts& facts) {
  return facts.height * static_cast<double>(facts.scaleY) * MillimetresPerUnit(facts.gridUnit);
}

std::string SizeText(double widthMm, double heightMm) {
  return Printed("%.3f x %.3f mm", widthMm, heightMm) + " (" +
         Printed("%.4f x %.4f inch", widthMm / kMillimetresPerInch,
                 heightMm / kMillimetresPerInch) +
         ")";
}

std::string PointText(double xMm, double yMm) { return Printed("(%.3f, %.3f) mm", xMm, yMm); }

// The box around what every layer draws, in cells; false when nothing is.
bool DrawnBox(const ConversionFacts& facts, ArtworkFigures& box) {
  bool any = false;
  for (const LayerArtwork& layer : facts.artwork) {
    const ArtworkFigures& f = layer.figures;
    if (!f.anyDrawn()) continue;
    // The first layer that draws is copied whole, so the minimum and maximum start from real
    // bounds and not from defaults. Just the four bounds are widened afterwards; other figures in
    // the box remain those of that first layer. With nothing drawn the caller's box is left
    // untouched.
    if (!any) box = f;
    box.firstRow = std::min(box.firstRow, f.firstRow);
    box.lastRow = std::max(box.lastRow, f.lastRow);
    box.firstColumn = std::min(box.firstColumn, f.firstColumn);
    box.lastColumn = std::max(box.lastColumn, f.lastColumn);
    any = true;
  }
  return any;
}

// The picture's size, the drawing's, and where their lower left corners lie
// in the layout: the cell in column c and row r is centred on c and r cells.
std::string SizeLines(const ConversionFacts& facts) {
  const double mmPerUnit = MillimetresPerUnit(facts.gridUnit);
  const double cellWidth = facts.scaleX * mmPerUnit;
  const double cellHeight = facts.scaleY * mmPerUnit;
  const double shiftX = facts.shift.x * mmPerUnit, shiftY = facts.shift.y * mmPerUnit;
  std::string text = "picture size: " + SizeText(WidthMm(facts), HeightMm(facts)) + "\n";
  std::string origin = "origin: the picture's lower left corner at " +
                       PointText(-0.5 * cellWidth + shiftX, 0.5 * cellHeight + shiftY);
  ArtworkFigures box;
  if (DrawnBox(facts, box)) {
    // The bounds are inclusive, hence the added one: columns 3 to 7 are five cells wide. The row
    // is converted before subtracting, so the height is computed in double.
    text += "drawing size: " +
            SizeText((box.lastColumn - box.firstColumn + 1) * cellWidth,
                     (static_cast<double>(box.lastRow) - box.firstRow + 1) * cellHeight) +
            ", the box around what is drawn\n";
    // A cell reaches half a cell to each side of its centre, so a drawing that starts in column 3
    // has its left edge at 2.5 cells, before the shift.
    origin += ", the drawing's at " + PointText((box.firstColumn - 0.5) * cellWidth + shiftX,
                                                (box.firstRow - 0.5) * cellHeight + shiftY);
  } else {
    text += "drawing size: nothing is drawn\n";
  }
  return text + origin + "\n";
}

// 42550 as "42 550".
std::string Grouped(int64_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so an insertion does not move the places still to come: 1234567 gets a
  // space at 4, then at 1, and becomes "1 234 567". Up to three digits stay as they are.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), " ");
  return digits;
}

std::string ValueLine(const ConversionFacts& facts) {
  // A selection takes precedence: the value is not mentioned then, as it did not decide which
  // pixels were drawn.
  if (!facts.selection.empty())
    return "drawn: " + facts.selection + ": " + Grouped(facts.drawn) + " of " +
           Grouped(facts.pixels) + " pixels drawn\n";
  const ValueTaken& value = facts.value;
  std::string line =
      "value drawn: $" + HexText(value.index) + " (" + std::to_string(value.index) + "), colour ";
  line += value.color ? ColorText(*value.color) : "unknown";
  return line + ", " + value.why + "\n";
}

// The lines by kind and the memory mode, which decides whether there is a
// contour at all.
std::string ScriptLine(const ConversionFacts& facts) {
  const std::string rects = std::to_string(facts.rectLines) + " RECT";
  // Tested before the contour style, because facts.contour holds the style asked for and may still
  // say circles or wires although this mode draws none.
  if (facts.mode == MemoryMode::lineByLine)
    return "script: " + rects + " lines and no contour, line-by-line mode (" +
           (facts.beyondGridBounds ? "the picture is beyond the whole picture's grid"
                                   : "the whole picture does not fit the memory") +
           ")\n";
  switch (facts.contour) {
    case ContourStyle::wires:
      return "script: " + rects + " and " + std::to_string(facts.wireLines) +
             " WIRE lines, whole-image mode\n";
    case ContourStyle::none:
      return "script: " + rects + " lines and no contour (--contour none), whole-image mode\n";
    // Circles leave the switch for the return below, which keeps a return at the end of the
    // function for every path.
    case ContourStyle::circles: break;
  }
  return "script: " + rects + " and " + std::to_string(facts.circleLines) +
         " CIRCLE lines, whole-image mode\n";
}

}  // namespace

std::string SummaryText(const ConversionFacts& facts) {
  std::string text =
      facts.bitmapPath + ": " + std::to_string(facts.width) + " x " + std::to_string(facts.height) +
      " pixels, " +
      (facts.format.empty() ? std::to_string(facts.colorCount) + " colours" : facts.format) + "\n";
  text += facts.layers.empty() ? ValueLine(facts) : LayerLines(facts.layers);
  if (!facts.resolutionNote.empty()) text += facts.resolutionNote + "\n";
  text += SizeLines(facts);
  ArtworkFigures drawing;
  // The result is ignored on purpose: when nothing is drawn, ArtworkLine gets a box with its
  // default figures.
  DrawnBox(facts, drawing);
  for (const LayerArtwork& layer : facts.artwork) text += ArtworkLine(layer, drawing);
  text += ScriptLine(facts);
  text += "written: " + facts.scriptName + " (" + std::to_string(facts.scriptBytes) + " bytes)\n";
  return text;
}

std::string SummaryLine(const ConversionFacts& facts) {
  std::string line = facts.bitmapPath + ": " + facts.scriptName + " written (" +
                     std::to_string(facts.scriptBytes) + " bytes), " + std::to_string(facts.width) +
                     " x " + std::to_string(facts.height) + " pixels, ";
  ArtworkFigures box;
  // The same inclusive count of cells as in SizeLines, so the one-line summary and the full one
  // give the same millimetres.
  if (DrawnBox(facts, box)) {
    const double mmPerUnit = MillimetresPerUnit(facts.gridUnit);
    line +=
        "drawing " +
        Printed("%.3f x %.3f mm", (box.lastColumn - box.firstColumn + 1) * facts.scaleX * mmPerUnit,
                (static_cast<double>(box.lastRow) - box.firstRow + 1) * facts.scaleY * mmPerUnit);
  } else {
    line += "nothing drawn";
  }
  return line + ", " + std::to_string(facts.rectLines) + " RECT and " +
         std::to_string(facts.circleLines) + " CIRCLE lines\n";
}

std::vector<std::string> Hints(const ConversionFacts& facts) {
  std::vector<std::string> hints;
  // One side over the limit is enough; exactly 1600 mm gives no hint.
  if (WidthMm(facts) > kLargestDrawingMm || HeightMm(facts) > kLargestDrawingMm)
    hints.push_back(
        Printed("the picture (%.1f x %.1f mm) is larger than the layout editor's "
                "1600 x 1600 mm area",
                WidthMm(facts), HeightMm(facts)));
  // A run by layers hints of each layer it draws; another of its layer.
  std::vector<LayerFacts> layers = facts.layers;
  // The entry added here carries just a layer number, so the copper test below can treat both
  // kinds of run alike.
  if (layers.empty()) {
    layers.emplace_back();
    layers.back().layer = facts.layer;
  }
  for (const LayerFacts& layer : layers)
    if (layer.layer >= 1 && layer.layer <= kLastCopperLayer)
      hints.push_back("layer " + std::to_string(layer.layer) +
                      " is a copper layer: the design-rule check will flag every rectangle");
  // Wires are not counted here, and exactly a million objects give no hint.
  if (facts.rectLines + facts.circleLines > kManyObjects)
    hints.push_back(
        "more than a million objects make the layout editor slow: try --merge or a "
        "lower resolution");
  // Goes over facts.layers and not the local copy: the entry added above has no counts or
  // selection of its own to report, so a one-layer run gets no hint from this loop.
  for (const LayerFacts& layer : facts.layers)
    if (layer.rectLines == 0)
      hints.push_back("layer " + LayerShown(layer.layer) +
                      " draws nothing: no pixel of the picture is taken by " + layer.selection);
  return hints;
}

}  // namespace pixtrace
