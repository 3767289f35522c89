#include "script/wire_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/rect_lines.h"
#include "support/script_fixture.h"

namespace pixtrace {
namespace {

class WireLinesTest : public test::ScriptFixture {};

// One closed path per line, width 0, the first point again at its end.
TEST_F(WireLinesTest, ClosedPathOfTheCorners) {
  WireLines lines(state.scriptFile, 1, 1, {});
  const std::vector<CellCorner> square = {{0, 3}, {2, 3}, {2, 1}, {0, 1}};
  lines.Write(square);
  lines.Write(std::vector<CellCorner>{});  // nothing to draw: no line
  EXPECT_EQ(Script(),
            "WIRE 0 (    -0.500000      2.500000) (     1.500000      2.500000) "
            "(     1.500000      0.500000) (    -0.500000      0.500000) "
            "(    -0.500000      2.500000);\r\n");
}

// An outline longer than the file's buffer comes out whole, on one line,
// after a short one and before another.
TEST_F(WireLinesTest, LongOutlinesAreWrittenWhole) {
  WireLines lines(state.scriptFile, 1, 1, {});
  std::vector<CellCorner> stairs;
  for (int32_t i = 0; i < 100000; ++i) {
    stairs.push_back({i, i});
    stairs.push_back({i + 1, i});
  }
  const std::vector<CellCorner> square = {{0, 2}, {1, 2}, {1, 1}, {0, 1}};
  lines.Write(square);
  lines.Write(stairs);
  lines.Write(square);
  std::vector<std::string> written;
  const std::string script = Script();
  for (std::size_t at = 0; at < script.size(); at = script.find("\r\n", at) + 2)
    written.push_back(script.substr(at, script.find("\r\n", at) - at));
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0], written[2]);
  const std::string& long_ = written[1];
  EXPECT_EQ(std::count(long_.begin(), long_.end(), '('), 200001);
  EXPECT_EQ(long_.substr(0, 36), "WIRE 0 (    -0.500000     -0.500000)");
  EXPECT_EQ(long_.substr(long_.size() - 30), "(    -0.500000     -0.500000);");
}

// Each point is the corner a RECT line writes at the same place, in the
// same characters, whatever the scales: "(", X, one blank, Y, ")".
TEST_F(WireLinesTest, PointsAreWrittenAsTheRectLinesWriteTheirCorners) {
  const float scales[][2] = {{1, 1}, {1.0f / 600, 1.0f / 600}, {0.5f, 0.25f}, {2540, 3}};
  for (const auto& scale : scales) {
    WireLines wires(state.scriptFile, scale[0], scale[1], {});
    RectLines rects(state.scriptFile, kWholeImageTexts, scale[0], scale[1], {});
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
