// The preview's straight road for the program's own lines takes every RECT
// and CIRCLE line the script's writers make: should a writer's layout move,
// this test breaks, not just the preview's speed.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/files.h"
#include "model/mark_grid.h"
#include "model/run_settings.h"
#include "os/platform-fake.h"
#include "preview/script_reader.h"
#include "script/contour_circles.h"
#include "script/rect_lines.h"
#include "script/row_rects.h"

namespace pixtrace {
namespace {

// The lines of one script: a row of runs in both modes' texts, then the
// contour circles of the same cells.
std::vector<std::string> WrittenLines(float scaleX, float scaleY) {
  FakePlatform fake;
  BitmapFile bitmap(fake);
  ScriptFile script(fake);
  script.Open("BMP.SCR", bitmap);
  MarkGrid grid;
  grid.Create(1, 10);
  for (int32_t c : {0, 1, 2, 5, 7, 8}) grid.Set(1, c, 1);
  for (const RectTexts* texts : {&kWholeImageTexts, &kLineByLineTexts}) {
    RectLines lines(script, *texts, scaleX, scaleY);
    WriteRowRects(lines, grid, 1, 9, 1);
  }
  RunSettings settings;
  settings.scaleX = scaleX;
  settings.scaleY = scaleY;
  WriteContourCircles(script, grid, 9, 1, settings);
  script.Close();
  std::vector<std::string> lines;
  std::istringstream text(fake.files["BMP.SCR"]);
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("RECT") || line.starts_with("CIRCLE")) lines.push_back(line);
  }
  return lines;
}

TEST(ProgramShape, TakesEveryRectAndCircleLineTheWritersMake) {
  for (const float scale : {1.0f, 1.0f / 600, 25.4f, -3.5f}) {
    SCOPED_TRACE(scale);
    const std::vector<std::string> lines = WrittenLines(scale, scale / 2);
    ASSERT_GT(lines.size(), 6u);
    for (const std::string& line : lines) {
      const std::optional<ProgramShapeLine> shape = ReadProgramShape(line);
      ASSERT_TRUE(shape.has_value()) << line;
      EXPECT_EQ(shape->rect, line.starts_with("RECT")) << line;
    }
  }
}

TEST(ProgramShape, LeavesAWidenedFieldToTheGeneralRoad) {
  EXPECT_FALSE(
      ReadProgramShape("RECT (%1000008.000000      0.500000) (%1000009.000000       1.500000);"));
  EXPECT_FALSE(ReadProgramShape("RECT (1 2) (3 4);"));
}

}  // namespace
}  // namespace pixtrace
