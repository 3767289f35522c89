#include "pipeline/whole_image.h"

#include <gtest/gtest.h>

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

TEST_F(WholeImageTest, WritesEachRowsRectanglesThenWindowFit) {
  Load(kPicture);
  RunOnByteGrid(state);
  EXPECT_EQ(Script(),
            CrLfLines({"RECT (     1.500000      0.500000) (     4.500000       1.500000);",
                       "RECT (    -0.500000      1.500000) (     1.500000       2.500000);",
                       "RECT (     5.500000      1.500000) (     6.500000       2.500000);",
                       "WINDOW FIT;"}));
}

TEST_F(WholeImageTest, ShowsOnlyThePatienceLine) {
  Load(kPicture);
  RunOnByteGrid(state);
  EXPECT_EQ(Screen(),
            "Bitte etwas Geduld, ich bin besch\x84"
            "ftigt! / Please be patient, I'm busy\n");
}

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

TEST_F(WholeImageTest, Width0WritesNoRectangleButReadsAndCountsEveryRow) {
  Load({"###", "###"});
  state.geometry.width = 0;
  RunOnByteGrid(state);
  EXPECT_EQ(Script(), CrLfLines({"WINDOW FIT;"}));
  EXPECT_EQ(state.bitmapFile.bytesRead(), 62 + 2 * 4);
  EXPECT_EQ(state.colorCounts.count[0] + state.colorCounts.count[1], 2 * 32);
}

TEST_F(WholeImageTest, HeightZeroWritesOnlyWindowFit) {
  Load({});
  RunOnByteGrid(state);
  EXPECT_EQ(Script(), CrLfLines({"WINDOW FIT;"}));
}

TEST_F(WholeImageTest, AFileEndingEarlyKeepsTheLinesOfTheRowsBefore) {
  Load(kPicture);
  fake.files["P.BMP"].resize(62 + 4 + 2);  // row 2 breaks off
  state.bitmapFile.Close();
  state.bitmapFile.Open("P.BMP");
  for (int i = 0; i < 62; ++i) state.bitmapFile.ReadByte();
  EXPECT_EQ(ErrorOf([&] { RunOnByteGrid(state); }), ErrorNumber::illegalFunctionCall);
  EXPECT_EQ(Script(),
            CrLfLines({"RECT (     1.500000      0.500000) (     4.500000       1.500000);"}));
}

// Alternate pixels: one line per pixel, far more than the file's buffer.
std::vector<std::string> Stripes(int width, int height) {
  std::string row;
  for (int c = 0; c < width; ++c) row += c % 2 == 0 ? '#' : '.';
  return std::vector<std::string>(static_cast<std::size_t>(height), row);
}

TEST_F(WholeImageTest, AFailingDiskDuringTheRowsIsError61AndKeepsWhatWasWritten) {
  const auto picture = Stripes(800, 20);  // 8000 lines of 68 bytes
  // The whole script first, from a disk that does not fail.
  Load(picture);
  RunOnByteGrid(state);
  const std::string whole = Script();
  ASSERT_EQ(whole.size(), 8000u * 68 + 13);

  FakePlatform failing;
  failing.writeFailsAfter = 1000;
  test::PipelineRun run(failing);
  run.scriptFile.Open("BMP.SCR", run.bitmapFile);
  test::LoadPicture(failing, run, picture);
  run.markGrid.Create(run.geometry.height, run.geometry.rowPixels);
  EXPECT_EQ(ErrorOf([&] { RunOnByteGrid(run); }), ErrorNumber::diskFull);
  run.scriptFile.CloseQuietly();
  EXPECT_EQ(failing.files["BMP.SCR"], whole.substr(0, 1000));
}

}  // namespace
}  // namespace pixtrace
