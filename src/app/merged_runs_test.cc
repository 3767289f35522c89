/*
 * Converts small generated bitmaps through the whole command line, with and without `--merge`, and
 * compares the resulting scripts. The first test runs each picture in both memory modes and at two
 * scales, and compares the cells covered and the lines other than RECT. The second pins the exact
 * RECT lines for a picture small enough to check by hand.
 */
#include "pipeline/merged_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"
#include "support/script_raster.h"

namespace pixtrace {
namespace {

using testing::MakeBitmap;

// Each call gets a fresh fake platform, so no script is left over from an earlier run. `options`
// is a copy, which lets the fixed arguments be appended without changing the caller's list.
std::string Convert(const std::string& bitmap, std::vector<std::string> options, double memory) {
  FakePlatform fake;
  fake.files["p.bmp"] = bitmap;
  fake.freeMemory = memory;
  options.insert(options.end(), {"-q", "--layer", "21", "p.bmp"});
  EXPECT_EQ(RunCommandLine(fake, options), kExitSuccess) << fake.diagnostics;
  return fake.files["p.scr"];
}

using testing::NonRectLines;
using testing::RectCells;
using testing::RectLineCount;
using testing::ScriptLines;

struct Picture {
  const char* name;
  std::string bitmap;
};

// A name starting with C makes the test below select value 5 instead of 1, so a new picture's name
// must suit its colours.
std::vector<Picture> Pictures() {
  return {
      {"Blocks", MakeBitmap({40, 30, 1, [](int c, int r) { return (c / 8 + r / 6) % 2; }})},
      {"Ring", MakeBitmap({33, 33, 1,
                           [](int c, int r) {
                             // Squared distance from the centre (16, 16): in row 16, columns 2 to
                             // 8 and 24 to 30 are set (8 * 8 = 64, 14 * 14 = 196), so a row
                             // through the hole holds two separate runs.
                             const int d = (c - 16) * (c - 16) + (r - 16) * (r - 16);
                             return d < 200 && d > 60;
                           }})},
      {"Noise",
       MakeBitmap(
           {37, 23, 1, [](int c, int r) { return ((c * 31 + r * 17) * 2654435761u >> 7) & 1; }})},
      {"StairsFourBits", MakeBitmap({30, 20, 4, [](int c, int r) { return (c + r / 4) % 16; }})},
      {"ColumnsEightBits",
       MakeBitmap({25, 40, 8, [](int c, int r) { return c < 10 || (r > 30 && c < 20) ? 5 : 9; }})},
  };
}

// Merging draws exactly the cells of the plain script, in both memory
// modes, with the contour and everything else line for line the same.
TEST(MergedRects, DrawTheSameCellsAsThePlainScript) {
  for (const Picture& picture : Pictures()) {
    for (double memory : {1e9, 1.0}) {
      for (const std::vector<std::string>& scale :
           {std::vector<std::string>{"--scale", "1"},
            std::vector<std::string>{"--scale", "2,3", "--unit", "mm"}}) {
        std::vector<std::string> options = scale;
        options.insert(options.end(), {"--value", picture.name[0] == 'C' ? "5" : "1"});
        const std::string plain = Convert(picture.bitmap, options, memory);
        options.push_back("--merge");
        const std::string merged = Convert(picture.bitmap, options, memory);
        // These must follow the `--scale` given above: the list of two strings is scale 1, the
        // list of four is 2,3.
        const double scaleX = scale.size() == 2 ? 1 : 2, scaleY = scale.size() == 2 ? 1 : 3;
        const auto plainCells = RectCells(plain, scaleX, scaleY);
        // Two empty sets of cells would compare equal and prove nothing.
        ASSERT_FALSE(plainCells.empty()) << picture.name;
        EXPECT_EQ(RectCells(merged, scaleX, scaleY), plainCells) << picture.name << " " << memory;
        EXPECT_EQ(NonRectLines(merged), NonRectLines(plain)) << picture.name << " " << memory;
        // Equality is allowed because a picture may have no neighbouring rows with matching runs.
        EXPECT_LE(RectLineCount(merged), RectLineCount(plain));
      }
    }
  }
}

TEST(MergedRects, RunsOfTheSameColumnsBecomeOneRectangle) {
  // Stored rows 1..3: columns 1..3 in rows 1 and 2, then 1..2; row 4 empty,
  // row 5 columns 1..3 again.
  const std::vector<std::string> rows = {".###.", ".###.", ".##..", ".....", ".###."};
  // The first string is the callback's row 0, which gives the lowest Y. Pixel edges lie at halves:
  // columns 1 to 3 span X 0.5 to 3.5, and the first two rows span Y 0.5 to 2.5.
  const std::string bitmap = MakeBitmap(
      {5, 5, 1, [&rows](int c, int r) { return rows[static_cast<std::size_t>(r)][c] == '#'; }});
  const std::string script = Convert(bitmap, {"--scale", "1", "--value", "1", "--merge"}, 1e9);
  std::vector<std::string> rects;
  for (const std::string& line : ScriptLines(script))
    if (line.rfind("RECT", 0) == 0) rects.push_back(line);
  // The second rectangle stays apart because its right end differs, the third because the empty
  // row breaks the run of equal columns.
  EXPECT_EQ(rects, (std::vector<std::string>{
                       "RECT (     0.500000      0.500000) (     3.500000       2.500000);\r",
                       "RECT (     0.500000      2.500000) (     2.500000       3.500000);\r",
                       "RECT (     0.500000      4.500000) (     3.500000       5.500000);\r"}));
}

}  // namespace
}  // namespace pixtrace
