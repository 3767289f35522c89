/*
 * Runs small pictures through RunRows without whole-image marks, so that their rows are drawn one
 * at a time, and compares the script, the console and the bytes read with exact expected values.
 * The last test draws one random picture in both memory modes and requires the same numbers from
 * each.
 */
#include "pipeline/line_by_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pipeline/pixel_rows.h"
#include "pipeline/whole_image.h"
#include "support/pixel_run_fixture.h"
#include "support/script_fixture.h"

namespace pixtrace {
namespace {

// The whole-image run on the run state's byte grid.
void RunOnByteGrid(test::PipelineRun& state) {
  // The marks work on the state's own grid, which must already have a row for every picture row.
  ByteGridMarks marks(state.markGrid);
  RunRows(state.Run(), &marks);
}

using test::CrLfLines;
using test::ErrorOf;

class LineByLineTest : public test::ScriptFixtureOf<test::PipelineRun> {
 protected:
  void Load(const std::vector<std::string>& rows) {
    LoadPicture(rows);
    // After the loading, which sets rowPixels; a height of 0 leaves just grid row 0.
    state.markGrid.Create(0, state.geometry.rowPixels);
  }
};

TEST_F(LineByLineTest, WritesEveryRowsRectanglesWithItsOwnTexts) {
  Load({"..###..", "##....#", "......."});
  RunRows(state.Run(), nullptr);
  // Column c, counted from 1, spans c - 1.5 to c - 0.5, and row r spans r - 0.5 to r + 0.5: the
  // first run, columns 3 to 5, gives 1.5 to 4.5. The empty third row adds no line.
  EXPECT_EQ(Script(),
            CrLfLines({"RECT (     1.500000     0.500000)(     4.500000     1.500000);",
                       "RECT (    -0.500000     1.500000)(     1.500000     2.500000);",
                       "RECT (     5.500000     1.500000)(     6.500000     2.500000);"}));
}

// "Y=", the height, and from column 10 on each row number written over the
// one before: in a stream "\r" and the first nine characters again.
TEST_F(LineByLineTest, CountsTheRowsOnOneOpenConsoleLine) {
  Load({"..###..", "##....#", "......."});
  RunRows(state.Run(), nullptr);
  EXPECT_EQ(Screen(), "Y= 3      1 \rY= 3      2 \rY= 3      3 ");
}

TEST_F(LineByLineTest, Shows480RowNumbersOverEachOther) {
  Load(std::vector<std::string>(480, "........"));  // no marks: no line, still counted
  RunRows(state.Run(), nullptr);
  // "Y= 480 " takes seven characters, so two blanks lead up to column 10, and each number then
  // brings a blank on either side.
  std::string expected = "Y= 480    1 ";
  for (int r = 2; r <= 480; ++r) expected += "\rY= 480   " + (" " + std::to_string(r) + " ");
  EXPECT_EQ(Screen(), expected);
  EXPECT_EQ(Script(), "");
}

TEST_F(LineByLineTest, HeightZeroShowsOnlyTheHeight) {
  Load({});
  RunRows(state.Run(), nullptr);
  EXPECT_EQ(Screen(), "Y= 0 ");
  EXPECT_EQ(Script(), "");
}

TEST_F(LineByLineTest, Width0WritesNoRectangleButReadsAndCountsEveryRow) {
  Load({"###", "###"});
  state.geometry.width = 0;
  RunRows(state.Run(), nullptr);
  EXPECT_EQ(Script(), "");
  // Each row is stored in 4 bytes, 32 slots of one bit, and the fill slots are counted along with
  // the pixels.
  EXPECT_EQ(state.bitmapFile.bytesRead(), 62 + 2 * 4);
  EXPECT_EQ(state.colorCounts.count[0] + state.colorCounts.count[1], 2 * 32);
}

TEST_F(LineByLineTest, AFailingDiskDuringTheRowsIsError61AndKeepsWhatWasWritten) {
  std::string stripe;
  for (int c = 0; c < 800; ++c) stripe += c % 2 == 0 ? '#' : '.';
  fake.writeFailsAfter = 3000;
  Load(std::vector<std::string>(20, stripe));  // 8000 lines of 64 bytes
  EXPECT_EQ(ErrorOf([&] { RunRows(state.Run(), nullptr); }), ErrorNumber::diskFull);
  state.scriptFile.CloseQuietly();
  const std::string& script = fake.files["BMP.SCR"];
  // 3000 bytes hold 46 whole lines (2944 bytes) and 56 bytes of the next. The last whole one
  // starts at 64 * 45 and draws the stripe's 46th mark, in column 91, hence 89.5 to 90.5.
  ASSERT_EQ(script.size(), 3000u);
  EXPECT_EQ(script.substr(0, 64),
            "RECT (    -0.500000     0.500000)(     0.500000     1.500000);\r\n");
  EXPECT_EQ(script.substr(64 * 45, 64),
            "RECT (    89.500000     0.500000)(    90.500000     1.500000);\r\n");
}

// A picture in one mode: the script without the preamble or the closing.
std::string ScriptOf(const std::vector<std::string>& picture, bool lineByLine, float scaleX,
                     float scaleY) {
  FakePlatform fake;
  test::PipelineRun state(fake);
  state.scriptFile.Open("BMP.SCR", state.bitmapFile);
  test::LoadPicture(fake, state, picture);
  state.settings.scaleX = scaleX;
  state.settings.scaleY = scaleY;
  state.markGrid.Create(lineByLine ? 0 : state.geometry.height, state.geometry.rowPixels);
  if (lineByLine) {
    RunRows(state.Run(), nullptr);
  } else {
    RunOnByteGrid(state);
  }
  // The script's last bytes reach the file here, so the copy is taken afterwards.
  state.scriptFile.Close();
  return fake.files["BMP.SCR"];
}

TEST(BothModesTest, GiveTheSameNumbersWithOnlyTheBlanksDiffering) {
  // A fixed seed gives the same picture in every run.
  std::mt19937 random(480);
  std::vector<std::string> picture(37, std::string(61, '.'));
  for (auto& row : picture)
    for (auto& pixel : row) pixel = random() % 3 == 0 ? '#' : '.';
  for (float scale : {1.0f, 1.0f / 600, 25.4f, 20000.0f}) {
    std::string whole = ScriptOf(picture, false, scale, scale / 2);
    const std::string lines = ScriptOf(picture, true, scale, scale / 2);
    ASSERT_EQ(whole.substr(whole.size() - 13), "WINDOW FIT;\r\n");
    // Whole-image mode ends with these 13 characters, line end included; line by line has no such
    // line.
    whole.resize(whole.size() - 13);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'),
              std::count(lines.begin(), lines.end(), '\n'));
    // Guards against two nearly empty scripts passing as equal.
    EXPECT_GT(std::count(lines.begin(), lines.end(), '\n'), 100);
    std::string wholeBare = whole;
    std::string linesBare = lines;
    std::erase(wholeBare, ' ');
    std::erase(linesBare, ' ');
    EXPECT_EQ(wholeBare, linesBare) << scale;
    // The blanks must really differ, or removing them above would hide nothing.
    EXPECT_NE(whole, lines);
  }
}

}  // namespace
}  // namespace pixtrace
