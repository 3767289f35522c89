// The preview's straight road for the program's own lines takes every RECT
// and CIRCLE line the script's writers make: should a writer's layout move,
// this test breaks, not just the preview's speed.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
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
    RectLines lines(script, *texts, scaleX, scaleY, {});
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

// A field the straight road takes has the value the general road reads
// from the same text: fields of blanks, signs, digits, points and other
// bytes in every place, each in a line of the straight road's layout and
// again in one it leaves to the general road (a blank more at its end).
TEST(ProgramShape, TakesAFieldOnlyWithTheValueTheGeneralRoadReads) {
  std::mt19937 random(21);
  const std::string alphabet = "   --0123456789.x+";
  int taken = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string field(13, ' ');
    for (char& c : field) c = alphabet[random() % alphabet.size()];
    // Most rounds near the program's own form, so that many are taken.
    if (round % 2 == 0) {
      field[6] = '.';
      for (int k = 7; k < 13; ++k) field[static_cast<std::size_t>(k)] = '0' + random() % 10;
      const int digits = 1 + static_cast<int>(random() % 6);
      for (int k = 0; k < 6; ++k)
        field[static_cast<std::size_t>(k)] = k < 6 - digits ? ' ' : '0' + random() % 10;
      if (digits < 6 && random() % 2 == 0) field[static_cast<std::size_t>(5 - digits)] = '-';
    }
    const std::string other = "     7.250000";
    const std::string line = "RECT (" + field + " " + other + ") (" + other + "  " + other + ");";
    ASSERT_EQ(line.size(), 66u);
    const std::optional<ProgramShapeLine> shape = ReadProgramShape(line);
    if (!shape) continue;
    ++taken;
    FakePlatform fake;
    fake.files["T.SCR"] = "GRID MIC;\n" + line + " \n";
    struct Last : ScriptSink {
      ScriptRect rect{};
      void Rect(const ScriptRect& r) override { rect = r; }
      void Circle(const ScriptCircle&) override {}
      void Wire(const ScriptWire&) override {}
    } last;
    ErrorNumber error{};
    ASSERT_NO_THROW(ReadScript(*fake.OpenInput("T.SCR", error), last)) << line;
    EXPECT_EQ(std::min(shape->values[0], 7.25), last.rect.x1) << line;
    EXPECT_EQ(std::max(shape->values[0], 7.25), last.rect.x2) << line;
  }
  EXPECT_GT(taken, 5000);
}

// Read one after another, each field read only where it differs from the
// line before's, lines give what each gives alone: the writers' lines in
// turn, and lines whose fields change one at a time, to a bad text and
// back, across layouts whose fields lie elsewhere, and after lines of no
// layout.
TEST(ProgramShape, AReaderOfLinesInTurnReadsEachAsItsOwn) {
  std::vector<std::string> lines = WrittenLines(1.0f, 0.5f);
  for (const std::string& line : WrittenLines(-3.5f, 25.4f)) lines.push_back(line);
  const std::string fields[] = {"     7.250000", "    -0.000000", "  3897.500000",
                                "     7.25000x", "      .250000", "-12345.000001"};
  std::mt19937 random(30);
  std::string x1 = fields[0], y1 = fields[0], x2 = fields[0], y2 = fields[0];
  for (int round = 0; round < 2000; ++round) {
    std::string* field[] = {&x1, &y1, &x2, &y2};
    *field[random() % 4] = fields[random() % std::size(fields)];
    switch (random() % 4) {
      case 0: lines.push_back("RECT (" + x1 + " " + y1 + ") (" + x2 + "  " + y2 + ");"); break;
      case 1: lines.push_back("RECT (" + x1 + y1 + ")(" + x2 + y2 + ");"); break;
      case 2: lines.push_back("CIRCLE (" + x1 + " " + y1 + ") (" + x2 + " " + y2 + ");"); break;
      default: lines.push_back("CHANGE LAYER 16;"); break;
    }
  }
  ProgramShapeReader reader;
  int taken = 0;
  for (const std::string& line : lines) {
    const std::optional<ProgramShapeLine> alone = ReadProgramShape(line);
    ProgramShapeLine shape{};
    ASSERT_EQ(reader.Read(line, shape), alone.has_value()) << line;
    if (!alone) continue;
    ++taken;
    EXPECT_EQ(shape.rect, alone->rect) << line;
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(std::bit_cast<uint64_t>(shape.values[k]), std::bit_cast<uint64_t>(alone->values[k]))
          << line;
  }
  EXPECT_GT(taken, 200);
}

}  // namespace
}  // namespace pixtrace
