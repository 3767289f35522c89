/*
 * Holds the contour circle writer to exact bytes, compared with fixed lines or with a reference
 * that formats the same marked cells one field at a time. The writer needs the grid created and
 * the script file opened before the call, and the file is closed before its bytes are compared.
 * Single-case tests share the fixture's platform and state; tests that loop over cases build a new
 * pair for each round, so no output carries over. Runs past the grid's edge or onto a failing disk
 * check both the error and the bytes left behind.
 */
#include "script/contour_circles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "io/files.h"
#include "model/bitmap_geometry.h"
#include "model/mark_grid.h"
#include "model/run_settings.h"
#include "os/platform-fake.h"
#include "support/error_of.h"
#include "support/test_pictures.h"
#include "text/text_writer.h"

namespace pixtrace {
namespace {

using test::Draw;
using test::Picture;

// What the circles are written from: the grid, the picture's size, the
// settings and the script file.
struct CircleRun {
  explicit CircleRun(FakePlatform& platform) : bitmapFile(platform), scriptFile(platform) {}
  BitmapFile bitmapFile;  // never open: the script file's open compares with it
  ScriptFile scriptFile;
  BitmapGeometry geometry;
  RunSettings settings;
  MarkGrid markGrid;
};

// These lines come before the circles and stand alone when no circle is drawn. Their four line
// ends are the 4 added where a test counts lines.
constexpr const char* kLayerLines =
    "LAYER 199 Contour;\r\nDISPLAY NONE 199;\r\nCHANGE LAYER 199;\r\nCHANGE WIDTH 0;\r\n";

// The same lines through the general formatted write, cell by cell in
// column order, for the columns and rows given.
std::string ReferenceScript(FakePlatform& platform, CircleRun& run, int32_t columns, int32_t rows) {
  // A second file on the same platform, so the script under test keeps its own bytes. The
  // settings' shift is not added here, so the reference fits only runs without one.
  ScriptFile reference(platform);
  reference.Open("REF.SCR", run.bitmapFile);
  // Widened to double before multiplying: a float product such as 149 * 12345.67 would be rounded
  // coarsely enough to change the printed decimals.
  const double scaleX = run.settings.scaleX;
  const double scaleY = run.settings.scaleY;
  for (int32_t c = 0; c < columns; ++c) {
    for (int32_t r = 1; r <= rows; ++r) {
      if (run.markGrid.Get(r, c) == 0) continue;
      WriteFormatted(reference, "CIRCLE (######.###### ", c * scaleX, Separator::none);
      WriteFormatted(reference, "######.######) ", r * scaleY, Separator::none);
      WriteFormatted(reference, "(######.###### ", c * scaleX, Separator::none);
      // The second point lies half a row further on: row 8 at scale 0.25 gives 2.000000, then
      // 2.125000.
      WriteFormatted(reference, "######.######);", r * scaleY + scaleY / 2, Separator::lineEnd);
    }
  }
  reference.Close();
  // The reference file holds circles only, so the layer lines are put in front here.
  return kLayerLines + platform.files["REF.SCR"];
}

class ContourCirclesTest : public ::testing::Test {
 protected:
  // The grid's last column is width + fill, so width 5 with fill 3 gives columns 0..8, of which
  // 0..4 belong to the picture. The script file is left open for the run.
  void SetUpGrid(int32_t width, int32_t height, int32_t fill = 3) {
    state.geometry.width = width;
    state.geometry.height = height;
    state.geometry.rowPixels = width + fill;
    state.markGrid.Create(height, width + fill);
    state.scriptFile.Open("BMP.SCR", state.bitmapFile);
  }
  // The close stands outside ErrorOf, so it also follows a raised error and the circles written
  // before that error can be compared.
  std::optional<ErrorNumber> Run() {
    const std::optional<ErrorNumber> error = test::ErrorOf([&] {
      WriteContourCircles(state.scriptFile, state.markGrid, state.geometry.width,
                          state.geometry.height, state.settings);
    });
    state.scriptFile.Close();
    return error;
  }
  std::string Script() { return fake.files["BMP.SCR"]; }

  // The range is passed in rather than taken from the geometry, because a picture larger than the
  // grid would make the reference itself read outside it.
  std::string Reference(int32_t columns, int32_t rows) {
    return ReferenceScript(fake, state, columns, rows);
  }

  // Declared before the state, which is built from it and must be destroyed first.
  FakePlatform fake;
  CircleRun state{fake};
};

TEST_F(ContourCirclesTest, WorkedExampleLines) {
  struct Case {
    float scaleX, scaleY;
    int32_t row, column;
    const char* line;
  };
  // In the fourth case 600 * 2000 = 1200000 needs seven digits where the field has six, so the X
  // fields gain a "%" and the line grows. In the last, half of -0.5 moves the second Y from -1 to
  // -1.25.
  const Case cases[] = {
      {1, 1, 5, 3, "CIRCLE (     3.000000      5.000000) (     3.000000      5.500000);"},
      {0.5f, 0.25f, 8, 10, "CIRCLE (     5.000000      2.000000) (     5.000000      2.125000);"},
      {1, 1, 1, 0, "CIRCLE (     0.000000      1.000000) (     0.000000      1.500000);"},
      {2000, 1, 3, 600, "CIRCLE (%1200000.000000      3.000000) (%1200000.000000      3.500000);"},
      {1, -0.5f, 2, 1, "CIRCLE (     1.000000     -1.000000) (     1.000000     -1.250000);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FakePlatform platform;
    CircleRun run(platform);
    run.geometry.width = 700;
    run.geometry.height = 10;
    run.markGrid.Create(10, 700);
    run.markGrid.Set(c.row, c.column, 4);
    run.settings.scaleX = c.scaleX;
    run.settings.scaleY = c.scaleY;
    run.scriptFile.Open("BMP.SCR", run.bitmapFile);
    WriteContourCircles(run.scriptFile, run.markGrid, run.geometry.width, run.geometry.height,
                        run.settings);
    run.scriptFile.Close();
    EXPECT_EQ(platform.files["BMP.SCR"], std::string(kLayerLines) + c.line + "\r\n");
  }
  // Two pairs of 13-character fields, plus 15 characters of fixed text and separators.
  EXPECT_EQ(std::string_view(cases[0].line).size(), 67u);
}

TEST_F(ContourCirclesTest, BlockRimComesColumnByColumn) {
  SetUpGrid(6, 6);
  Draw(state.markGrid, {"000000", "064460", "040040", "040040", "064460", "000000"});
  ASSERT_EQ(Run(), std::nullopt);
  std::string expected = kLayerLines;
  // Pairs are column, then row. The block's inside is 0, so columns 2 and 3 give only their top
  // and bottom rows.
  for (auto [c, r] : {std::pair{1, 2},
                      {1, 3},
                      {1, 4},
                      {1, 5},
                      {2, 2},
                      {2, 5},
                      {3, 2},
                      {3, 5},
                      {4, 2},
                      {4, 3},
                      {4, 4},
                      {4, 5}}) {
    expected += "CIRCLE (     " + std::to_string(c) + ".000000      " + std::to_string(r) +
                ".000000) (     " + std::to_string(c) + ".000000      " + std::to_string(r) +
                ".500000);\r\n";
  }
  EXPECT_EQ(Script(), expected);
}

TEST_F(ContourCirclesTest, NoContourCellWritesOnlyTheLayerLines) {
  SetUpGrid(5, 4);
  ASSERT_EQ(Run(), std::nullopt);
  EXPECT_EQ(Script(), kLayerLines);
}

// Marks fill row 0 and column 6, both inside the grid but outside rows 1..4 and columns 0..4, so
// reading too far would show as extra circles.
TEST_F(ContourCirclesTest, RowZeroAndFillColumnsAreNotDrawn) {
  SetUpGrid(5, 4);
  for (int32_t c = 0; c <= state.markGrid.lastColumn(); ++c) state.markGrid.Set(0, c, 2);
  for (int32_t r = 0; r <= 4; ++r) state.markGrid.Set(r, 6, 2);
  ASSERT_EQ(Run(), std::nullopt);
  EXPECT_EQ(Script(), kLayerLines);
}

TEST_F(ContourCirclesTest, SameBytesAsTheFormattedWritesOnRandomGrids) {
  std::mt19937 random(1224);
  const float scales[][2] = {{1, 1},     {0.5f, 0.25f},       {1.0f / 600, 1.0f / 600},
                             {-2.5f, 3}, {12345.67f, 0.001f}, {1e7f, -1e5f},
                             {0, 0},     {3.3333333f, 7.77f}};
  int round = 0;
  for (auto [scaleX, scaleY] : scales) {
    // Widths around the writer's steps: 1 and 7 are below its eight-cell word, 64 fills one band,
    // 65 leaves a single column for the next, and 150 ends with a band of 22, two words and six
    // cells.
    for (int32_t width : {1, 7, 64, 65, 150}) {
      ++round;
      FakePlatform platform;
      CircleRun run(platform);
      const int32_t height = 1 + static_cast<int32_t>(random() % 30);
      const int32_t fill = static_cast<int32_t>(random() % 9);
      run.geometry.width = width;
      run.geometry.height = height;
      run.settings.scaleX = scaleX;
      run.settings.scaleY = scaleY;
      run.markGrid.Create(height, width + fill);
      // Sparse, half-full and dense grids take turns; with five widths to a scale, each width
      // meets all three densities.
      std::bernoulli_distribution contour(
          std::array{0.05, 0.5, 0.95}[static_cast<std::size_t>(round % 3)]);
      for (int32_t r = 1; r <= height; ++r) {
        for (int32_t c = 0; c < width; ++c)
          run.markGrid.Set(r, c, contour(random) ? 2 + static_cast<int>(random() % 8) : 0);
      }
      run.scriptFile.Open("BMP.SCR", run.bitmapFile);
      WriteContourCircles(run.scriptFile, run.markGrid, run.geometry.width, run.geometry.height,
                          run.settings);
      run.scriptFile.Close();

      // Counted from the grid, so the number of lines is checked without relying on the reference
      // text.
      int circles = 0;
      for (int32_t r = 1; r <= height; ++r) {
        for (int32_t c = 0; c < width; ++c) circles += run.markGrid.Get(r, c) != 0;
      }
      const std::string& written = platform.files["BMP.SCR"];
      ASSERT_EQ(written, ReferenceScript(platform, run, width, height))
          << "scales " << scaleX << ", " << scaleY << ", width " << width;
      EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), circles + 4);
    }
  }
}

// Column 0 is read down to row 3, which the grid lacks, so the error comes before column 2 and its
// marked cells give no circles.
TEST_F(ContourCirclesTest, HeightBeyondTheGridIsError9AfterTheRowsBefore) {
  SetUpGrid(3, 2);  // rows 0..2
  Draw(state.markGrid, {"2.3", "3.2"});
  state.geometry.height = 4;
  EXPECT_EQ(Run(), ErrorNumber::subscriptOutOfRange);
  EXPECT_EQ(Script(),
            std::string(kLayerLines) +
                "CIRCLE (     0.000000      1.000000) (     0.000000      1.500000);\r\n"
                "CIRCLE (     0.000000      2.000000) (     0.000000      2.500000);\r\n");
}

TEST_F(ContourCirclesTest, WidthBeyondTheGridIsError9AfterTheColumnsInside) {
  // With width 75, columns 0..70 are written first and column 71 raises the error. Column 70 lies
  // in the second band, so that band must be written too.
  SetUpGrid(70, 3, 0);  // columns 0..70
  state.markGrid.Set(2, 3, 2);
  state.markGrid.Set(1, 70, 2);
  state.geometry.width = 75;
  const std::string expected = Reference(71, 3);
  EXPECT_EQ(Run(), ErrorNumber::subscriptOutOfRange);
  EXPECT_EQ(Script(), expected);
  // Makes sure the expected text itself reaches the grid's last column.
  EXPECT_NE(expected.find("(    70.000000      1.000000)"), std::string::npos);
}

TEST_F(ContourCirclesTest, FailingDiskIsRaised) {
  SetUpGrid(200, 200);
  for (int32_t r = 1; r <= 200; ++r) {
    for (int32_t c = 0; c < 200; ++c) state.markGrid.Set(r, c, 2);
  }
  // Set after the script file is opened; 40000 circles are far more than 1000 bytes.
  fake.writeFailsAfter = 1000;
  const std::optional<ErrorNumber> error = test::ErrorOf([&] {
    WriteContourCircles(state.scriptFile, state.markGrid, state.geometry.width,
                        state.geometry.height, state.settings);
    // Closed inside ErrorOf, unlike in Run, so an error raised by the close counts as well.
    state.scriptFile.Close();
  });
  EXPECT_EQ(error, ErrorNumber::diskFull);
  EXPECT_LE(Script().size(), 1000u);
}

TEST_F(ContourCirclesTest, EmptyPictureReadsNothing) {
  // No width, no height, and both negative: each must return after the layer lines.
  for (auto [width, height] : {std::pair{0, 3}, {3, 0}, {-1, -1}}) {
    FakePlatform platform;
    CircleRun run(platform);
    run.geometry.width = width;
    run.geometry.height = height;
    run.scriptFile.Open("BMP.SCR", run.bitmapFile);
    WriteContourCircles(run.scriptFile, run.markGrid, run.geometry.width, run.geometry.height,
                        run.settings);  // no grid at all: nothing may be read
    run.scriptFile.Close();
    EXPECT_EQ(platform.files["BMP.SCR"], kLayerLines);
  }
}

TEST_F(ContourCirclesTest, WideGridMatchesTheFormattedWrites) {
  SetUpGrid(300, 20, 5);
  state.settings.scaleX = 0.1f;
  state.settings.scaleY = 0.3f;
  for (int32_t r = 1; r <= 20; ++r) {
    for (int32_t c = 0; c < 300; ++c) {
      // Both edge columns are marked in every row, so the first and last cells of the five bands'
      // span are always drawn. The last band has 44 columns, five words and four cells.
      if ((r * 7 + c * 13) % 11 < 3 || c == 299 || c == 0) state.markGrid.Set(r, c, 3);
    }
  }
  const std::string expected = Reference(300, 20);
  ASSERT_EQ(Run(), std::nullopt);
  EXPECT_EQ(Script(), expected);
}

}  // namespace
}  // namespace pixtrace
