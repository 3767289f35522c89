#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/exit_status.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

using testing::MakeBitmap;

// A block of 10 x 6 pixels, a gap of two columns, then a line one pixel
// wide beside it, rows 3..8 (stored rows 2..7): with pixels of 1 mm, six
// strokes of 1 mm across and six gaps of 2 mm.
int Drawn(int col, int storedRow) {
  if (storedRow < 2 || storedRow > 7) return 0;
  return (col >= 2 && col <= 11) || col == 14 ? 1 : 0;
}

std::string Picture(int bitsPerPixel) { return MakeBitmap({20, 10, bitsPerPixel, Drawn}); }

const std::vector<std::string> kOptions = {"--scale",       "1",  "--unit",    "mm",
                                           "--layer",       "21", "--value",   "1",
                                           "--min-feature", "3",  "--min-gap", "3mm"};

const std::string kWarnings =
    "pixtrace: pic.bmp: warning: layer 21: 6 strokes thinner than 3.000 mm (--min-feature), the "
    "first at (14.000, 3.000) mm; all reach 3.000 mm at --dpi 8 or lower (the shortest is 1 "
    "pixel)\n"
    "pixtrace: pic.bmp: warning: layer 21: 6 gaps narrower than 3.000 mm (--min-gap), the first "
    "at (12.500, 3.000) mm; all reach 3.000 mm at --dpi 16 or lower (the shortest is 2 pixels)\n";

struct Road {
  const char* name;
  int bitsPerPixel;  // 1: packed marks in whole-image mode, 8: the byte grid
  double freeMemory;
  std::vector<std::string> extra;
};

// The figures and warnings are the same on every road through the rows,
// the line-by-line ones with only one row in memory.
TEST(BoardChecks, EveryRoadMeasuresTheSameArtwork) {
  const std::vector<Road> roads = {
      {"packed, whole image", 1, 1e9, {}},
      {"byte grid, whole image", 8, 1e9, {}},
      {"line by line", 1, 1, {}},
      {"merged, whole image", 1, 1e9, {"--merge"}},
      {"merged, line by line", 8, 1, {"--merge"}},
  };
  for (const Road& road : roads) {
    FakePlatform fake;
    fake.files["pic.bmp"] = Picture(road.bitsPerPixel);
    fake.freeMemory = road.freeMemory;
    std::vector<std::string> arguments = kOptions;
    arguments.insert(arguments.end(), road.extra.begin(), road.extra.end());
    arguments.push_back("pic.bmp");
    ASSERT_EQ(RunCommandLine(fake, arguments), kExitSuccess) << road.name << fake.diagnostics;
    EXPECT_EQ(fake.diagnostics, kWarnings) << road.name;
    EXPECT_NE(fake.output.find("\nlayer 21: thinnest stroke 1.000 mm, narrowest gap 2.000 mm, "
                               "84.6 % of the drawing covered\n"),
              std::string::npos)
        << road.name << "\n"
        << fake.output;
    EXPECT_NE(fake.output.find("\ndrawing size: 13.000 x 6.000 mm (0.5118 x 0.2362 inch), the box "
                               "around what is drawn\n"
                               "origin: the picture's lower left corner at (-0.500, 0.500) mm, "
                               "the drawing's at (1.500, 2.500) mm\n"),
              std::string::npos)
        << road.name << "\n"
        << fake.output;
  }
}

TEST(BoardChecks, QuietKeepsTheWarnings) {
  FakePlatform fake;
  fake.files["pic.bmp"] = Picture(1);
  std::vector<std::string> arguments = kOptions;
  arguments.insert(arguments.end(), {"-q", "--layer", "1", "pic.bmp"});
  ASSERT_EQ(RunCommandLine(fake, arguments), kExitSuccess);
  EXPECT_EQ(fake.output, "");
  // The copper layer's hint is silenced, the warnings are not.
  EXPECT_EQ(fake.diagnostics.find("hint"), std::string::npos) << fake.diagnostics;
  EXPECT_NE(fake.diagnostics.find("warning: layer 1: 6 strokes"), std::string::npos);
}

// Limits the artwork reaches warn of nothing; 0 turns a check off.
TEST(BoardChecks, NoWarningAtOrAboveTheLimits) {
  for (const std::vector<std::string>& limits : std::vector<std::vector<std::string>>{
           {"--min-feature", "1", "--min-gap", "2"}, {"--min-feature", "0", "--min-gap", "0"}}) {
    FakePlatform fake;
    fake.files["pic.bmp"] = Picture(1);
    std::vector<std::string> arguments = kOptions;
    arguments.insert(arguments.end(), limits.begin(), limits.end());
    arguments.insert(arguments.end(), {"--strict", "pic.bmp"});
    ASSERT_EQ(RunCommandLine(fake, arguments), kExitSuccess) << fake.diagnostics;
    EXPECT_EQ(fake.diagnostics, "");
    EXPECT_NE(fake.files["pic.scr"].find("RECT"), std::string::npos);
  }
}

// --strict: the warnings fail the conversion, and the old script stays.
TEST(BoardChecks, StrictKeepsTheOldScript) {
  for (const double memory : {1e9, 1.0}) {
    FakePlatform fake;
    fake.files["pic.bmp"] = Picture(1);
    fake.files["pic.scr"] = "old script";
    fake.freeMemory = memory;
    std::vector<std::string> arguments = kOptions;
    arguments.insert(arguments.end(), {"--strict", "pic.bmp"});
    EXPECT_EQ(RunCommandLine(fake, arguments), kExitFailure);
    EXPECT_EQ(fake.files["pic.scr"], "old script");
    EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf("pic.scr")), 0u);
    EXPECT_EQ(fake.output, "");
    EXPECT_EQ(fake.diagnostics,
              kWarnings +
                  "pixtrace: pic.scr: not written: the artwork is below the limits and --strict "
                  "is given\n");
  }
}

}  // namespace
}  // namespace pixtrace
