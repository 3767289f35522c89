/*
 * Draws small text pictures through RunRows and checks the script text, the screen output, the
 * byte and colour counts and the grid left behind. Load goes first, since it sets the geometry
 * from which the marks are sized; a test may then alter the geometry or the file before the run.
 * The TEST_P cases repeat one expectation for each kind of marks, so a difference between kinds
 * shows up as a failure.
 */
#include "pipeline/whole_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pipeline/pixel_rows.h"
#include "support/pixel_run_fixture.h"
#include "support/script_fixture.h"

namespace pixtrace {
namespace {

using test::CrLfLines;
using test::ErrorOf;

// The whole-image run on the run state's byte grid.
void RunOnByteGrid(test::PipelineRun& state) {
  ByteGridMarks marks(state.markGrid);
  RunRows(state.Run(), &marks);
}

// Column c spans c - 0.5 to c + 0.5 and row r spans r - 0.5 to r + 0.5, so columns 2..4 of row 1
// become x 1.5 to 4.5, y 0.5 to 1.5.
const std::vector<std::string> kPicture = {
    "..###..",  // row 1: columns 2..4
    "##....#",  // row 2: columns 0..1 and 6, the last closed at the width
    ".......",  // row 3: nothing
};

class WholeImageTest : public test::ScriptFixtureOf<test::PipelineRun> {
 protected:
  void Load(const std::vector<std::string>& rows) {
    LoadPicture(rows);
    state.markGrid.Create(state.geometry.height, state.geometry.rowPixels);
  }
};

// The marks of whole-image mode: each kind writes the same rows.
enum class Marks { byteGrid, packedGrid, windowOfRows };

void RunOn(Marks kind, test::PipelineRun& state) {
  const BitmapGeometry& g = state.geometry;
  std::unique_ptr<WholeImageMarks> marks;
  switch (kind) {
    // Works on the grid that Load created; the other two kinds take their sizes from the geometry
    // here.
    case Marks::byteGrid: marks = std::make_unique<ByteGridMarks>(state.markGrid); break;
    case Marks::packedGrid: marks = std::make_unique<PackedBitMarks>(g.height, g.rowPixels); break;
    case Marks::windowOfRows:
      marks = std::make_unique<PackedWindowMarks>(g.height, g.rowPixels, g.width, true);
      break;
  }
  RunRows(state.Run(), marks.get());
}

class WholeImageRowsTest : public WholeImageTest, public ::testing::WithParamInterface<Marks> {
 protected:
  void RunRowsOnMarks() { RunOn(GetParam(), state); }
};

// A new kind needs its case in RunOn as well as a value here, or the marks pointer stays null.
INSTANTIATE_TEST_SUITE_P(EveryMarks, WholeImageRowsTest,
                         ::testing::Values(Marks::byteGrid, Marks::packedGrid,
                                           Marks::windowOfRows));

TEST_P(WholeImageRowsTest, WritesEachRowsRectanglesThenWindowFit) {
  Load(kPicture);
  RunRowsOnMarks();
  EXPECT_EQ(Script(),
            CrLfLines({"RECT (     1.500000      0.500000) (     4.500000       1.500000);",
                       "RECT (    -0.500000      1.500000) (     1.500000       2.500000);",
                       "RECT (     5.500000      1.500000) (     6.500000       2.500000);",
                       "WINDOW FIT;"}));
}

TEST_P(WholeImageRowsTest, ShowsOnlyThePatienceLine) {
  Load(kPicture);
  RunRowsOnMarks();
  // The literal is split after \x84 because the f that follows is a hex digit and would join the
  // escape.
  EXPECT_EQ(Screen(),
            "Bitte etwas Geduld, ich bin besch\x84"
            "ftigt! / Please be patient, I'm busy\n");
}

// Grid rows count from 1 and columns from 0. Row 0, the padding from column 7 on and column
// rowPixels must all stay 0.
TEST_F(WholeImageTest, LeavesThePictureInTheGridForTheContour) {
  Load(kPicture);
  RunOnByteGrid(state);
  const int32_t rowPixels = state.geometry.rowPixels;
  for (int32_t r = 0; r <= 3; ++r) {
    for (int32_t c = 0; c <= rowPixels; ++c) {
      const bool drawn =
          r >= 1 && c < 7 &&
          kPicture[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)] == '#';
      EXPECT_EQ(state.markGrid.Get(r, c), drawn ? 1 : 0) << r << "," << c;
    }
  }
}

TEST_P(WholeImageRowsTest, Width0WritesNoRectangleButReadsAndCountsEveryRow) {
  Load({"###", "###"});
  // Set after Load, so the file still holds two rows of 4 bytes, and all 32 pixels of each are
  // counted, padding included.
  state.geometry.width = 0;
  RunRowsOnMarks();
  EXPECT_EQ(Script(), CrLfLines({"WINDOW FIT;"}));
  EXPECT_EQ(state.bitmapFile.bytesRead(), 62 + 2 * 4);
  EXPECT_EQ(state.colorCounts.count[0] + state.colorCounts.count[1], 2 * 32);
}

TEST_P(WholeImageRowsTest, HeightZeroWritesOnlyWindowFit) {
  Load({});
  RunRowsOnMarks();
  EXPECT_EQ(Script(), CrLfLines({"WINDOW FIT;"}));
}

TEST_P(WholeImageRowsTest, AFileEndingEarlyKeepsTheLinesOfTheRowsBefore) {
  Load(kPicture);
  // Header, row 1 and half of row 2. The seven pixels of row 2 are still there, yet no line of
  // that row may appear, nor the closing one.
  fake.files["P.BMP"].resize(62 + 4 + 2);  // row 2 breaks off
  state.bitmapFile.Close();
  state.bitmapFile.Open("P.BMP");
  // Skips the header again, so that the run starts at row 1.
  for (int i = 0; i < 62; ++i) state.bitmapFile.ReadByte();
  EXPECT_EQ(ErrorOf([&] { RunRowsOnMarks(); }), ErrorNumber::illegalFunctionCall);
  EXPECT_EQ(Script(),
            CrLfLines({"RECT (     1.500000      0.500000) (     4.500000       1.500000);"}));
}

// Alternate pixels: one line per pixel, far more than the file's buffer.
std::vector<std::string> Stripes(int width, int height) {
  std::string row;
  for (int c = 0; c < width; ++c) row += c % 2 == 0 ? '#' : '.';
  return std::vector<std::string>(static_cast<std::size_t>(height), row);
}

TEST_P(WholeImageRowsTest, AFailingDiskDuringTheRowsIsError61AndKeepsWhatWasWritten) {
  const auto picture = Stripes(800, 20);  // 8000 lines of 68 bytes
  // The whole script first, from a disk that does not fail.
  Load(picture);
  RunRowsOnMarks();
  const std::string whole = Script();
  // 20 rows of 400 drawn pixels, plus WINDOW FIT; with its line end, 11 + 2 bytes.
  ASSERT_EQ(whole.size(), 8000u * 68 + 13);

  FakePlatform failing;
  // 14 lines take 952 bytes, so the failure falls 48 bytes into the fifteenth.
  failing.writeFailsAfter = 1000;
  test::PipelineRun run(failing);
  run.scriptFile.Open("BMP.SCR", run.bitmapFile);
  test::LoadPicture(failing, run, picture);
  run.markGrid.Create(run.geometry.height, run.geometry.rowPixels);
  // RunRowsOnMarks would use the fixture's own state, not this failing run.
  EXPECT_EQ(ErrorOf([&] { RunOn(GetParam(), run); }), ErrorNumber::diskFull);
  run.scriptFile.CloseQuietly();
  EXPECT_EQ(failing.files["BMP.SCR"], whole.substr(0, 1000));
}

}  // namespace
}  // namespace pixtrace
