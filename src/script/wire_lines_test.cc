#include "script/wire_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/rect_lines.h"
#include "support/script_fixture.h"

namespace pixtrace {
namespace {

class WireLinesTest : public test::ScriptFixture {};

// One closed path per line, width 0, the first point again at its end.
TEST_F(WireLinesTest, ClosedPathOfTheCorners) {
  WireLines lines(state.scriptFile, 1, 1);
  const std::vector<CellCorner> square = {{0, 3}, {2, 3}, {2, 1}, {0, 1}};
  lines.Write(square);
  lines.Write(std::vector<CellCorner>{});  // nothing to draw: no line
  EXPECT_EQ(Script(),
            "WIRE 0 (    -0.500000      2.500000) (     1.500000      2.500000) "
            "(     1.500000      0.500000) (    -0.500000      0.500000) "
            "(    -0.500000      2.500000);\r\n");
}

// Each point is the corner a RECT line writes at the same place, in the
// same characters, whatever the scales: "(", X, one blank, Y, ")".
TEST_F(WireLinesTest, PointsAreWrittenAsTheRectLinesWriteTheirCorners) {
  const float scales[][2] = {{1, 1}, {1.0f / 600, 1.0f / 600}, {0.5f, 0.25f}, {2540, 3}};
  for (const auto& scale : scales) {
    WireLines wires(state.scriptFile, scale[0], scale[1]);
    RectLines rects(state.scriptFile, kWholeImageTexts, scale[0], scale[1]);
    for (const CellCorner corner : {CellCorner{0, 1}, CellCorner{7, 3}, CellCorner{1000, 400}}) {
      wires.Write(std::vector<CellCorner>{corner, {corner.x + 1, corner.y}});
      rects.StartRow(corner.y);  // the run's first point is its lower left corner
      rects.Start(corner.x);
      rects.End(corner.x + 1);
    }
  }
  const std::string script = Script();
  std::vector<std::string> wirePoints, rectPoints;
  for (std::size_t at = 0; at < script.size(); at = script.find('\n', at) + 1) {
    const std::string line = script.substr(at, script.find('\r', at) - at);
    const std::string first = line.substr(line.find('('), line.find(')') - line.find('(') + 1);
    (line.rfind("WIRE 0 (", 0) == 0 ? wirePoints : rectPoints).push_back(first);
  }
  ASSERT_EQ(wirePoints.size(), 12u);
  EXPECT_EQ(wirePoints, rectPoints);
}

}  // namespace
}  // namespace pixtrace
