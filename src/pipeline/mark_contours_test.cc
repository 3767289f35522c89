/*
 * Builds the geometry and the grid by hand, without reading a bitmap, runs MarkContours on the
 * byte grid, and checks the console text, the script and the values that the tracing leaves in the
 * grid. The last three tests set the width apart from the grid's columns to pin down where the
 * tracing ends in an error.
 */
#include "pipeline/mark_contours.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "os/platform-fake.h"
#include "pipeline/pixel_rows.h"
#include "support/error_of.h"
#include "support/pixel_run_fixture.h"
#include "support/test_pictures.h"
#include "text/text_writer.h"

namespace pixtrace {
namespace {

using test::Draw;
using test::Picture;
using test::Values;

constexpr const char* kConsoleLine =
    "Ich ermittle Konturen! / Detecting contours (see Layer 199)\n";
constexpr const char* kLayerLines =
    "LAYER 199 Contour;\r\nDISPLAY NONE 199;\r\nCHANGE LAYER 199;\r\nCHANGE WIDTH 0;\r\n";

class MarkContoursTest : public ::testing::Test {
 protected:
  // The grid gets columns 0 to width + fill, so even a fill of 0 leaves one column beyond the
  // picture, which the range tests rely on.
  void SetUpPicture(const Picture& picture, int32_t fill = 3) {
    state.geometry.width = static_cast<int32_t>(picture[0].size());
    state.geometry.height = static_cast<int32_t>(picture.size());
    state.geometry.rowPixels = state.geometry.width + fill;
    state.markGrid.Create(state.geometry.height, state.geometry.rowPixels);
    Draw(state.markGrid, picture);
    state.scriptFile.Open("BMP.SCR", state.bitmapFile);
  }
  void MarkOnByteGrid() {
    ByteGridMarks marks(state.markGrid);
    MarkContours(state.Run(), marks);
  }
  // Closes the script and flushes the console after an error too, so that a test can see what was
  // written before it.
  std::optional<ErrorNumber> Run() {
    const std::optional<ErrorNumber> error = test::ErrorOf([&] { MarkOnByteGrid(); });
    state.scriptFile.Close();
    state.console.Flush();
    return error;
  }
  std::string Script() { return fake.files["BMP.SCR"]; }

  FakePlatform fake;
  test::PipelineRun state{fake};
};

TEST_F(MarkContoursTest, BlockGivesItsRimAndTwelveCircles) {
  SetUpPicture({"......", ".####.", ".####.", ".####.", ".####.", "......"});
  ASSERT_EQ(Run(), std::nullopt);
  EXPECT_EQ(fake.output, kConsoleLine);
  // The corners of the rim end as 6, its other cells as 4, and the four inner cells as 0, which
  // leaves 16 - 4 = 12 circles.
  EXPECT_EQ(Values(state.markGrid, 6, 6),
            (Picture{"000000", "064460", "040040", "040040", "064460", "000000"}));
  std::string expected = kLayerLines;
  // The circles come column by column, by rows within each; the second point lies half a unit from
  // the centre along y.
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
    char line[80];
    std::snprintf(line, sizeof line, "CIRCLE (%13.6f %13.6f) (%13.6f %13.6f);\r\n", double(c),
                  double(r), double(c), r + 0.5);
    expected += line;
  }
  EXPECT_EQ(Script(), expected);
}

TEST_F(MarkContoursTest, NoDrawnCellWritesOnlyTheLayerLines) {
  SetUpPicture({"....", "....", "...."});
  ASSERT_EQ(Run(), std::nullopt);
  EXPECT_EQ(fake.output, kConsoleLine);
  // The layer lines are written without waiting for a first circle.
  EXPECT_EQ(Script(), kLayerLines);
  EXPECT_EQ(Values(state.markGrid, 4, 3), (Picture{"0000", "0000", "0000"}));
}

TEST_F(MarkContoursTest, LineFollowsTheTextAlreadyOnTheConsole) {
  SetUpPicture({"#"});
  WriteText(state.console, "x", Separator::none);
  ASSERT_EQ(Run(), std::nullopt);
  // The "x" has no line end, and none is put in before the announcement.
  EXPECT_EQ(fake.output, std::string("x") + kConsoleLine);
  EXPECT_EQ(Values(state.markGrid, 1, 1), (Picture{"5"}));
}

TEST_F(MarkContoursTest, WidthZeroIsError9AfterTheConsoleLine) {
  SetUpPicture({"##", "##"});
  state.geometry.width = 0;
  EXPECT_EQ(Run(), ErrorNumber::subscriptOutOfRange);
  EXPECT_EQ(fake.output, kConsoleLine);
  // The error comes before the layer lines, so the script stays empty.
  EXPECT_EQ(Script(), "");
}

TEST_F(MarkContoursTest, PictureLargerThanItsGridIsError9) {
  SetUpPicture({"##", "##"}, 0);  // columns 0..2
  // Width 4 reaches column 3, one beyond the grid's last.
  state.geometry.width = 4;
  EXPECT_EQ(Run(), ErrorNumber::subscriptOutOfRange);
  EXPECT_EQ(Script(), "");
}

TEST_F(MarkContoursTest, WidthUpToTheLastGridColumnIsInside) {
  SetUpPicture({"###", "###"}, 0);  // columns 0..3
  state.geometry.width = 4;         // column 3 is the grid's last column
  state.markGrid.Set(1, 3, 1);
  ASSERT_EQ(Run(), std::nullopt);
  EXPECT_EQ(Values(state.markGrid, 4, 2), (Picture{"3220", "3223"}));
}

}  // namespace
}  // namespace pixtrace
