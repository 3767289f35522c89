// --contour by options: the outline the script draws on layer 199, checked
// against what its rectangles draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/exit_status.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"
#include "support/outline_check.h"

namespace pixtrace {
namespace {

using testing::MakeBitmap;
using testing::ScriptLines;

// Free memory the fake reports: enough to hold these pictures whole, which the contour needs.
constexpr double kWholeImage = 1e9;
// Too little for a whole picture, so the rows are converted one by one and no contour is drawn.
constexpr double kLineByLine = 1;

// Binary mode keeps the bytes unchanged where text mode would translate line ends. If the file
// does not open, the test is marked as failed but the function still returns a string.
std::string SampleLogo() {
  std::ifstream in(std::string(PIXTRACE_SOURCE_DIR) + "/doc/sample-logo.bmp", std::ios::binary);
  EXPECT_TRUE(in) << "doc/sample-logo.bmp";
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

struct Converted {
  int status = 0;
  std::string script;
  std::string output;
};

// Each call has a platform of its own, so no script is left over from an earlier run. No -o is
// given by the tests here, hence the script's name logo.scr after logo.bmp. A failed conversion is
// recorded, and the caller still goes on.
Converted Convert(const std::string& bitmap, std::vector<std::string> options,
                  double memory = kWholeImage) {
  FakePlatform fake;
  fake.files["logo.bmp"] = bitmap;
  fake.freeMemory = memory;
  options.push_back("logo.bmp");
  Converted run;
  run.status = RunCommandLine(fake, options);
  EXPECT_EQ(run.status, kExitSuccess) << fake.diagnostics;
  run.script = fake.files["logo.scr"];
  run.output = fake.output;
  return run;
}

int CountStarting(const std::string& script, const std::string& start) {
  int count = 0;
  // The comparison adds 1 or 0, and rfind from position 0 matches only at the start of the line.
  for (const std::string& line : ScriptLines(script)) count += line.rfind(start, 0) == 0;
  return count;
}

// The lines of `script` without those that begin with `start`.
std::vector<std::string> LinesWithout(const std::string& script, const std::string& start) {
  std::vector<std::string> kept;
  for (const std::string& line : ScriptLines(script))
    if (line.rfind(start, 0) != 0) kept.push_back(line);
  return kept;
}

// The bitmap is a function of the pixel depth, so that one picture can take both the packed road
// and the byte grid.
struct PictureCase {
  const char* name;
  std::function<std::string(int bitsPerPixel)> bitmap;  // value 1 drawn
};

// gtest finds this function by its name and prints the picture's name in failures instead of the
// bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// Drawn pixels get value 1 and the others 0, which exist at 1 bit as well as at 4 bits; the
// conversions must therefore ask for --value 1.
std::string Pixels(int width, int height, int bitsPerPixel, std::function<bool(int, int)> drawn) {
  return MakeBitmap(
      {width, height, bitsPerPixel, [drawn](int col, int row) { return drawn(col, row) ? 1 : 0; }});
}

// Four of the pictures are 65 to 70 pixels wide, so a row of one-bit pixels does not fit a single
// 64-bit word.
const PictureCase kPictures[] = {
    {"SolidBlock",
     [](int bits) {
       return Pixels(12, 9, bits, [](int c, int r) { return c >= 2 && c < 9 && r >= 3 && r < 7; });
     }},
    {"RingWithAHole",
     [](int bits) {
       return Pixels(11, 11, bits, [](int c, int r) {
         // The squared distance from the centre pixel (5, 5): two columns away gives 4 and lies in
         // the hole, (2, 1) away gives 5 and is drawn, (4, 2) away gives 20 and is the last that
         // is. The outline needs an inner path besides the outer one.
         const int d = (c - 5) * (c - 5) + (r - 5) * (r - 5);
         return d <= 20 && d >= 5;
       });
     }},
    {"Checkerboard",
     [](int bits) { return Pixels(70, 9, bits, [](int c, int r) { return (c + r) % 2; }); }},
    {"DiagonalTouch",
     [](int bits) {
       return Pixels(6, 6, bits, [](int c, int r) {
         // The first two pixels share just a corner, where four edges meet and a path could turn
         // either way; the third stands alone.
         return (c == 1 && r == 1) || (c == 2 && r == 2) || (c == 4 && r == 1);
       });
     }},
    {"OnePixelLine",
     [](int bits) { return Pixels(67, 5, bits, [](int, int r) { return r == 2; }); }},
    {"PictureEdge",
     [](int bits) {
       // Drawn pixels lie on the border of the picture, where the outline has no neighbouring
       // pixel to be found against.
       return Pixels(66, 7, bits,
                     [](int c, int r) { return c == 0 || r == 6 || (c + r) % 5 == 0; });
     }},
    {"AllDrawn", [](int bits) { return Pixels(65, 4, bits, [](int, int) { return true; }); }},
};

class WireContour : public ::testing::TestWithParam<PictureCase> {};

// The WIRE paths are the boundary of the union of the RECTs, each edge
// once, every path closed: on the packed road (1 bit), the byte grid (4
// bits) and with merged rectangles, at scales other than 1.
TEST_P(WireContour, IsTheBoundaryOfTheRectangles) {
  const PictureCase& c = GetParam();
  struct Road {
    const char* name;
    int bitsPerPixel;
    std::vector<std::string> options;
  };
  const Road roads[] = {{"packed", 1, {}}, {"byte grid", 4, {}}, {"merged", 1, {"--merge"}}};
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    std::vector<std::string> options = road.options;
    // The two scales differ, so exchanged axes would show, and both are exact in binary.
    for (const char* option : {"--scale", "0.5,0.25", "--unit", "mm", "--value", "1"})
      options.push_back(option);
    // A copy, since the options without --contour are needed again for the script with circles.
    std::vector<std::string> withWires = options;
    withWires.insert(withWires.end(), {"--contour", "wires"});
    const Converted run = Convert(c.bitmap(road.bitsPerPixel), withWires);
    // Stops here if there are no wires, as the checks that follow are about them.
    ASSERT_GT(CountStarting(run.script, "WIRE 0 ("), 0);
    // The two numbers repeat the --scale above and must change with it.
    EXPECT_EQ(testing::ScriptOutlineFaults(run.script, 0.5, 0.25), "");
    // Beside the contour lines, the script is the circles' one.
    EXPECT_EQ(LinesWithout(run.script, "WIRE "),
              LinesWithout(Convert(c.bitmap(road.bitsPerPixel), options).script, "CIRCLE "));
  }
}

// The picture's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, WireContour, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// The sample logo of the guides, at 600 dpi as they convert it.
TEST(WireContourOfTheSampleLogo, IsTheBoundaryOfTheRectangles) {
  const std::string logo = SampleLogo();
  for (const bool merge : {false, true}) {
    std::vector<std::string> options = {"--dpi",   "600", "--layer",   "16",
                                        "--value", "0",   "--contour", "wires"};
    if (merge) options.push_back("--merge");
    const Converted run = Convert(logo, options);
    // The size of a pixel in inches that --dpi 600 gives.
    EXPECT_EQ(testing::ScriptOutlineFaults(run.script, 1.0 / 600, 1.0 / 600), "") << merge;
    // The number in the summary must be the number of lines really in the script.
    const std::string lines = std::to_string(CountStarting(run.script, "WIRE "));
    EXPECT_NE(run.output.find(" and " + lines + " WIRE lines, whole-image mode\n"),
              std::string::npos)
        << run.output;
  }
}

// A block of 4 x 4 pixels, columns 3 to 6 and rows 1 to 4, with the diagonal pixels (0, 0), (1, 1)
// and (2, 2) leading up to it: 19 drawn pixels, with both edge and corner contacts.
const std::string kSmallPicture =
    Pixels(9, 5, 1, [](int c, int r) { return (c > 2 && c < 7 && r > 0) || c == r; });

// The default is the dialog's section, and --contour circles the same.
TEST(ContourOption, CirclesIsTheDefault) {
  const Converted plain = Convert(kSmallPicture, {"--value", "1"});
  // Makes sure there are circles to compare, so that two scripts without a contour cannot pass as
  // equal.
  EXPECT_GT(CountStarting(plain.script, "CIRCLE "), 0);
  EXPECT_EQ(Convert(kSmallPicture, {"--value", "1", "--contour", "circles"}).script, plain.script);
}

// none: the script without the four layer-199 lines and the circles, and
// not a line that names layer 199.
TEST(ContourOption, NoneLeavesTheWholeSectionOut) {
  const Converted circles = Convert(kSmallPicture, {"--value", "1"});
  const Converted none = Convert(kSmallPicture, {"--value", "1", "--contour", "none"});
  // This looks for the digits anywhere, coordinates included: another picture or size may bring a
  // 199 that has nothing to do with the layer.
  EXPECT_EQ(none.script.find("199"), std::string::npos) << none.script;
  std::vector<std::string> expected;
  // The lines keep their carriage return, so the strings need it too in order to match.
  const std::vector<std::string> section = {"LAYER 199 Contour;\r", "DISPLAY NONE 199;\r",
                                            "CHANGE LAYER 199;\r", "CHANGE WIDTH 0;\r"};
  for (const std::string& line : ScriptLines(circles.script))
    if (std::find(section.begin(), section.end(), line) == section.end() &&
        line.rfind("CIRCLE ", 0) != 0)
      expected.push_back(line);
  // The filter would drop a repeated line unnoticed; the count shows that exactly four lines went
  // besides the circles.
  EXPECT_EQ(ScriptLines(circles.script).size(),
            expected.size() + 4 + CountStarting(circles.script, "CIRCLE "));
  EXPECT_EQ(ScriptLines(none.script), expected);
  EXPECT_NE(none.output.find("lines and no contour (--contour none), whole-image mode\n"),
            std::string::npos)
      << none.output;
}

// --contour counts whatever gives the size: --dpi, --scale, --width or
// --height (the last two took the default circles before).
TEST(ContourOption, TakesEffectWhateverGivesTheSize) {
  for (const std::vector<std::string>& size : std::vector<std::vector<std::string>>{
           {"--dpi", "600"}, {"--scale", "1"}, {"--width", "20mm"}, {"--height", "1mm"}}) {
    SCOPED_TRACE(size[0]);
    std::vector<std::string> wires = size, none = size;
    wires.insert(wires.end(), {"--value", "1", "--contour", "wires"});
    none.insert(none.end(), {"--value", "1", "--contour", "none"});
    const std::string withWires = Convert(kSmallPicture, wires).script;
    EXPECT_GT(CountStarting(withWires, "WIRE "), 0);
    // Wires must replace the circles, not join them.
    EXPECT_EQ(CountStarting(withWires, "CIRCLE "), 0);
    EXPECT_EQ(Convert(kSmallPicture, none).script.find("199"), std::string::npos);
  }
}

// Line by line there is no contour, whatever --contour asks, as in the
// dialog; the summary says why.
TEST(ContourOption, LineByLineHasNone) {
  // The reference has no --contour at all, so the three styles are compared with the default as
  // well as with each other.
  const Converted plain = Convert(kSmallPicture, {"--value", "1"}, kLineByLine);
  for (const char* style : {"circles", "wires", "none"}) {
    const Converted run = Convert(kSmallPicture, {"--value", "1", "--contour", style}, kLineByLine);
    EXPECT_EQ(run.script, plain.script) << style;
    EXPECT_EQ(run.script.find("199"), std::string::npos);
    EXPECT_NE(run.output.find(" lines and no contour, line-by-line mode (the whole picture does "
                              "not fit the memory)\n"),
              std::string::npos)
        << run.output;
  }
}

}  // namespace
}  // namespace pixtrace
