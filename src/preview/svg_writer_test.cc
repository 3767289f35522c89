/*
 * Compares the preview's SVG text with literal fragments, so a change in number format, grouping
 * or escaping shows up. The Svg helper measures the shapes, hands them to an SvgWriter over a fake
 * output and returns the stored text. Y grows upwards in the input and downwards in SVG, so the
 * expected Y values are negated and a rectangle starts at its greatest Y.
 */
#include "preview/svg_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "os/platform-fake.h"

namespace pixtrace {
namespace {

// The bounds take in each shape before the writer is built, since its constructor receives them.
// The text is picked up after Finish and Close. The title has characters that XML must escape, and
// the description has a byte outside ASCII that the tests expect back as a question mark.
std::string Svg(const std::vector<ScriptRect>& rects, const std::vector<ScriptCircle>& circles,
                double millimetresPerUnit = 0.0254, const std::vector<ScriptWire>& wires = {}) {
  PictureBounds bounds;
  for (const ScriptRect& rect : rects) bounds.Rect(rect);
  for (const ScriptCircle& circle : circles) bounds.Circle(circle);
  for (const ScriptWire& wire : wires) bounds.Wire(wire);
  FakePlatform fake;
  ErrorNumber error{};
  auto out = fake.CreateOutput("P.SVG", nullptr, error);
  SvgWriter svg(*out, bounds, millimetresPerUnit, "Preview of <a&b>.scr", "d\xe4sc");
  for (const ScriptRect& rect : rects) svg.Rect(rect);
  for (const ScriptCircle& circle : circles) svg.Circle(circle);
  for (const ScriptWire& wire : wires) svg.Wire(wire);
  EXPECT_EQ(svg.Finish(), std::nullopt);
  out->Close();
  return fake.files["P.SVG"];
}

TEST(SvgWriter, WritesTrueSizeRelativeSubpathsAndCircleGroups) {
  // X runs from -0.5 to 3.5 and Y from 0.5 to 2.5, so the viewBox is 4 by 2 and the width 4 x
  // 0.0254 = 0.1016 mm. Each later rectangle starts relative to the start of the one before: from
  // (-0.5, -1.5) a move of 3 0 leads to (2.5, -1.5), then -3 -1 to (-0.5, -2.5).
  const std::string svg =
      Svg({{-0.5, 0.5, 1.5, 1.5, 16}, {2.5, 0.5, 3.5, 1.5, 16}, {-0.5, 1.5, 3.5, 2.5, 16}},
          {{0, 1, 0.5, 0, 199}, {0, 2, 0.5, 0, 199}});
  EXPECT_EQ(svg,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"0.1016mm\" "
            "height=\"0.0508mm\" viewBox=\"-0.5 -2.5 4 2\">\n"
            "<title>Preview of &lt;a&amp;b&gt;.scr</title>\n"
            "<desc>d?sc</desc>\n"
            "<rect x=\"-0.5\" y=\"-2.5\" width=\"4\" height=\"2\" fill=\"#000000\"/>\n"
            "<g class=\"rects\" fill=\"#3232c8\">\n"
            "<path d=\"M-0.5-1.5h2v1h-2zm3 0h1v1h-1zm-3-1h4v1h-4z\"/>\n"
            "</g>\n"
            "<g class=\"circles\" fill=\"#00ff00\">\n"
            "<circle cx=\"0\" cy=\"-1\" r=\"0.5\"/>\n"
            "<circle cx=\"0\" cy=\"-2\" r=\"0.5\"/>\n"
            "</g>\n"
            "</svg>\n");
}

// The stop-mask layers are hatched in their colour, as the layout editor
// shows them; the hatch is defined once, before the layer's first group.
TEST(SvgWriter, HatchesTheStopLayers) {
  // The layer goes from 29 to 21 and back, so the third rectangle needs a new group that refers to
  // the hatch already defined.
  const std::string svg =
      Svg({{-0.5, 0.5, 0.5, 1.5, 29}, {-0.5, 0.5, 0.5, 1.5, 21}, {0.5, 0.5, 1.5, 1.5, 29}}, {});
  const std::string hatch =
      "<defs><pattern id=\"hatch29\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(45)\" width=\"4\" height=\"4\"><rect width=\"2\" "
      "height=\"4\" fill=\"#c8c8c8\"/></pattern></defs>\n"
      "<g class=\"rects\" fill=\"url(#hatch29)\">\n";
  ASSERT_NE(svg.find(hatch), std::string::npos) << svg;
  // The hatch text itself begins with the defs tag, so the search starts one character later to
  // find only a second definition.
  EXPECT_EQ(svg.find("<defs>", svg.find(hatch) + 1), std::string::npos) << "defined once";
  EXPECT_NE(svg.find("<g class=\"rects\" fill=\"#c8c8c8\">"), std::string::npos) << "tPlace filled";
  const std::string group = "<g class=\"rects\" fill=\"url(#hatch29)\">";
  EXPECT_NE(svg.rfind(group), svg.find(group)) << "the layer's second group by the same hatch";
}

TEST(SvgWriter, StrokesCirclesWithALineWidth) {
  const std::string svg = Svg({}, {{0, 0, 2, 0.25, 21}});
  EXPECT_NE(
      svg.find("<g class=\"circles\" fill=\"none\" stroke=\"#c8c8c8\" stroke-width=\"0.25\">\n"
               "<circle cx=\"0\" cy=\"0\" r=\"2\"/>\n</g>\n"),
      std::string::npos)
      << svg;
  // Half the line lies outside the radius: 2 + 0.25 / 2 = 2.125 on each side, 4.25 across.
  EXPECT_NE(svg.find("viewBox=\"-2.125 -2.125 4.25 4.25\""), std::string::npos) << svg;
}

// Wires are paths in a group of their layer's colour and width; a width 0
// wire, the editor's hairline, a quarter of the picture's pixel wide.
TEST(SvgWriter, DrawsWiresAsPathsOfTheirWidth) {
  const std::vector<ScriptPoint> outline = {{-0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {-0.5, 0.5}};
  const std::vector<ScriptPoint> line = {{0, 0}, {1, 0}};
  // Neighbours of the same layer and width share a group, and the width of 0.5 opens another. A
  // minus sign is separator enough between numbers, and a Y of 0 must not come out as -0.
  const std::string svg = Svg({{-0.5, 0.5, 1.5, 1.5, 16}}, {}, 0.0254,
                              {{outline, 0, 199}, {outline, 0, 199}, {line, 0.5, 199}});
  EXPECT_NE(svg.find("<g class=\"wires\" fill=\"none\" stroke=\"#00ff00\" "
                     "stroke-linecap=\"round\" stroke-linejoin=\"round\" stroke-width=\"0.25\">\n"
                     "<path d=\"M-0.5-0.5L1.5-0.5 1.5-1.5-0.5-0.5\"/>\n"
                     "<path d=\"M-0.5-0.5L1.5-0.5 1.5-1.5-0.5-0.5\"/>\n</g>\n"
                     "<g class=\"wires\" fill=\"none\" stroke=\"#00ff00\" "
                     "stroke-linecap=\"round\" stroke-linejoin=\"round\" stroke-width=\"0.5\">\n"
                     "<path d=\"M0 0L1 0\"/>\n</g>\n"),
            std::string::npos)
      << svg;
}

TEST(SvgWriter, EmptyDrawingIsStillADocument) {
  const std::string svg = Svg({}, {});
  EXPECT_NE(svg.find("viewBox=\"0 -1 1 1\""), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<path"), std::string::npos);
}

// A long layer is split into paths that XML readers still take, and the
// document stays well-formed XML (xmllint).
TEST(SvgWriter, SplitsLongPathsAndIsWellFormed) {
  // With one layer throughout, only the number of rectangles can split the path; three over the
  // limit call for a second one.
  std::vector<ScriptRect> rects;
  for (int i = 0; i < SvgWriter::kRectsPerPath + 3; ++i) {
    const double x = i % 1000, y = i / 1000;
    rects.push_back({x - 0.5, y - 0.5, x + 0.5, y + 0.5, 1});
  }
  const std::string svg = Svg(rects, {{3, 4, 0.5, 0, 199}});
  std::size_t paths = 0;
  for (std::size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1))
    ++paths;
  EXPECT_EQ(paths, 2u);
  const std::string path = testing::TempDir() + "/split.svg";
  // The temporary stream closes the file at the end of this statement, so xmllint reads it
  // complete. The test needs xmllint on the path, as a failed start also gives a nonzero status.
  std::ofstream(path, std::ios::binary) << svg;
  EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace pixtrace

namespace pixtrace {
namespace {

// librsvg draws nothing into a viewBox of a few thousandths: a drawing
// smaller than one unit is written in thousandths, at the same true size.
TEST(SvgWriter, WritesASmallDrawingInThousandthsOfItsUnit) {
  // The sides are 0.0025 - 0.000833 = 0.001667 units, shown as 1.667 thousandths; the true size
  // stays 0.001667 x 25.4 = 0.042342 mm.
  const std::string svg = Svg({{0.000833, 0.0075, 0.0025, 0.009167, 16}}, {}, 25.4);
  EXPECT_NE(
      svg.find("width=\"0.042342mm\" height=\"0.042342mm\" viewBox=\"0.833 -9.167 1.667 1.667\""),
      std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<desc>d?sc; SVG units of 1/1000 of the script's unit</desc>"),
            std::string::npos);
  EXPECT_NE(svg.find("<path d=\"M0.833-9.167h1.667v1.667h-1.667z\"/>"), std::string::npos);
}

}  // namespace
}  // namespace pixtrace
