// The selection of the drawn pixels and the pictures' faults, through the
// command line with the fake platform.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/exit_status.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"
#include "support/fixture_files.h"

namespace pixtrace {
namespace {

using testing::MakeBitmap;

constexpr double kWholeImage = 1e9;
constexpr double kLineByLine = 1;

// An 8-bit grey ramp (the writer's default palette: index i is grey i).
std::string GreyRamp() {
  return MakeBitmap({33, 9, 8, [](int col, int row) { return (col * 8 + row * 3) % 256; }});
}

// The 1-bit twin of the ramp's pixels darker than `level`, drawn ones 1.
std::string TwinOfRamp(int level) {
  return MakeBitmap(
      {33, 9, 1, [level](int col, int row) { return (col * 8 + row * 3) % 256 < level ? 1 : 0; }});
}

class PictureConversion : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> arguments, double memory = kWholeImage) {
    fake.freeMemory = memory;
    fake.output.clear();
    fake.diagnostics.clear();
    return RunCommandLine(fake, arguments);
  }
  FakePlatform fake;
};

// A palette bitmap drawn by brightness draws every index of its table whose
// colour is dark enough: the script of the twin of those pixels, in both
// modes and its own memory estimate.
TEST_F(PictureConversion, APaletteBitmapByThresholdIsItsTwin) {
  fake.files["ramp.bmp"] = GreyRamp();
  for (const int level : {0, 1, 128, 255, 256}) {
    fake.files["twin.bmp"] = TwinOfRamp(level);
    for (const double memory : {kWholeImage, kLineByLine}) {
      // The twin of level 0 has no pixel of value 1: it draws nothing too.
      ASSERT_EQ(Run({"--value", "1", "-o", "twin.scr", "twin.bmp"}, memory),
                level == 0 ? kExitFailure : kExitSuccess)
          << fake.diagnostics;
      const int status =
          Run({"--threshold", std::to_string(level), "-o", "ramp.scr", "ramp.bmp"}, memory);
      if (level == 0) {
        EXPECT_EQ(status, kExitFailure);
        EXPECT_EQ(fake.diagnostics,
                  "pixtrace: ramp.bmp: no pixel is darker than level 0: the darkest is "
                  "0 %; try --threshold 5% or --invert\n");
        EXPECT_EQ(fake.files.count("ramp.scr"), 0u);
        continue;
      }
      ASSERT_EQ(status, kExitSuccess) << fake.diagnostics;
      EXPECT_EQ(fake.files["ramp.scr"], fake.files["twin.scr"]) << level << " " << memory;
    }
  }
}

TEST_F(PictureConversion, InvertDrawsTheComplement) {
  fake.files["ramp.bmp"] = GreyRamp();
  fake.files["twin.bmp"] = MakeBitmap(
      {33, 9, 1, [](int col, int row) { return (col * 8 + row * 3) % 256 >= 100 ? 1 : 0; }});
  ASSERT_EQ(Run({"--value", "1", "-o", "twin.scr", "twin.bmp"}), kExitSuccess);
  ASSERT_EQ(Run({"--threshold", "100", "--invert", "-o", "ramp.scr", "ramp.bmp"}), kExitSuccess);
  EXPECT_EQ(fake.files["ramp.scr"], fake.files["twin.scr"]);
  EXPECT_NE(fake.output.find("drawn: threshold 100 (100), inverted: "), std::string::npos)
      << fake.output;
}

// Otsu's level of a picture of two greys falls between them.
TEST_F(PictureConversion, AutoSplitsTwoLevels) {
  fake.files["two.bmp"] = MakeBitmap({20, 6, 8, [](int col, int) { return col < 7 ? 60 : 190; }});
  ASSERT_EQ(Run({"--threshold", "auto", "two.bmp"}), kExitSuccess) << fake.diagnostics;
  EXPECT_NE(fake.output.find("drawn: threshold auto (125): 42 of 120 pixels drawn\n"),
            std::string::npos)
      << fake.output;
}

TEST_F(PictureConversion, NothingDrawnKeepsTheOldScriptAndSaysWhatThePictureHolds) {
  fake.files["pale.bmp"] = MakeBitmap({12, 4, 8, [](int col, int) { return 180 + col; }});
  fake.files["pale.scr"] = "the old script";
  EXPECT_EQ(Run({"pale.bmp"}), kExitFailure);
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: pale.bmp: no pixel is darker than 50 %: the darkest is "
            "71 %; try --threshold 75% or --invert\n");
  EXPECT_EQ(fake.files["pale.scr"], "the old script");
  EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf("pale.scr")), 0u);
  EXPECT_EQ(Run({"--threshold", "75%", "pale.bmp"}), kExitSuccess) << fake.diagnostics;
}

// A white picture has no threshold that draws anything: no suggestion of one.
TEST_F(PictureConversion, NothingDrawnOfAWhitePictureSuggestsNoThreshold) {
  fake.files["white.bmp"] = MakeBitmap({12, 4, 8, [](int, int) { return 255; }});
  EXPECT_EQ(Run({"white.bmp"}), kExitFailure);
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: white.bmp: no pixel is darker than 50 %: every pixel is "
            "white\n");
}

// The summary names an SVG's own size side by side in the units it gives,
// and the px a side without a length of its own was taken as.
TEST_F(PictureConversion, TheSummaryNamesTheSvgsOwnSize) {
  const std::string start = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
  const std::string rest = "><rect width=\"20\" height=\"20\"/></svg>";
  for (const auto& [size, named] :
       {std::pair<std::string, std::string>{"width=\"20mm\" height=\"10mm\"",
                                            "236 x 118 pixels, SVG, 20 x 10 mm"},
        {"width=\"2in\" height=\"10pt\"", "600 x 42 pixels, SVG, 2 in x 10 pt"},
        {"viewBox=\"0 0 50 20\"", "156 x 63 pixels, SVG, 50 x 20 px"},
        {"width=\"100%\" viewBox=\"0 0 48 24\"", "150 x 75 pixels, SVG, 48 x 24 px"}}) {
    fake.files["logo.svg"] = start + size + rest;
    ASSERT_EQ(Run({"--dpi", "300", "logo.svg"}), kExitSuccess) << fake.diagnostics;
    EXPECT_EQ(fake.output.substr(0, fake.output.find('\n')),
              "logo.svg: " + named + ", rendered at 300 dpi")
        << size;
  }
}

TEST_F(PictureConversion, AValueOutsideTheTableIsAUsageError) {
  fake.files["rgb.png"] = test::ReadFixture("pictures/im_rgb.png");
  EXPECT_EQ(Run({"--value", "3", "rgb.png"}), kExitUsage);
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: rgb.png: --value 3 names a colour table entry, and the picture has no "
            "colour table: give a colour (black, white or #RRGGBB)\n");
  fake.files["p4.png"] = test::ReadFixture("pictures/pil_p4.png");
  EXPECT_EQ(Run({"--value", "ff", "p4.png"}), kExitUsage);
  EXPECT_NE(fake.diagnostics.find("is not in the picture's colour table"), std::string::npos)
      << fake.diagnostics;
  // A palette bitmap drawn by its own values, in both modes; nothing is written.
  fake.files["two.bmp"] = MakeBitmap({8, 2, 1, [](int col, int) { return col % 2; }});
  for (const double memory : {kWholeImage, kLineByLine}) {
    EXPECT_EQ(Run({"--value", "2", "two.bmp"}, memory), kExitUsage);
    EXPECT_EQ(fake.diagnostics,
              "pixtrace: two.bmp: --value 2 is not in the picture's colour table of 2 entries "
              "($0..$1)\n");
    EXPECT_EQ(fake.files.count("two.scr"), 0u);
  }
}

TEST_F(PictureConversion, AnSvgTakesNoScale) {
  fake.files["logo.svg"] = test::ReadFixture("pictures/svg_px.svg");
  EXPECT_EQ(Run({"--scale", "2", "logo.svg"}), kExitUsage);
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: logo.svg: an SVG is drawn at its own size: give --dpi, --width or --height, "
            "not --scale\n");
}

// A library that is not installed fails its format only, naming the package.
TEST_F(PictureConversion, AMissingLibraryFailsItsFormatOnly) {
  fake.missingLibraries = {"libpng16.so.16"};
  fake.files["logo.png"] = test::ReadFixture("pictures/im_rgb.png");
  fake.files["logo.bmp"] = test::ReadFixture("pictures/im_rgb24.bmp");
  EXPECT_EQ(Run({"logo.png"}), kExitFailure);
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: logo.png: PNG pictures are read by libpng16.so.16, which is not installed "
            "or too old: install the package libpng16-16\n");
  EXPECT_EQ(Run({"logo.bmp"}), kExitSuccess) << fake.diagnostics;
}

struct BadPicture {
  const char* name;
  const char* fixture;
  std::size_t keep;  // bytes kept of the fixture (0: all), after `damage`
  std::size_t damageAt;
  char damage;
  std::string reason;  // part of the one line
};

void PrintTo(const BadPicture& c, std::ostream* os) { *os << c.name; }

class BadPictures : public ::testing::TestWithParam<BadPicture> {};

// Truncated and damaged pictures: exit 1, one line naming the file, the old
// script kept, no temporary.
TEST_P(BadPictures, OneLineAndTheOldScriptKept) {
  const BadPicture& c = GetParam();
  std::string picture = test::ReadFixture(std::string("pictures/") + c.fixture);
  if (c.damageAt > 0) picture[c.damageAt] = c.damage;
  if (c.keep > 0) picture.resize(c.keep);
  for (const double memory : {kWholeImage, kLineByLine}) {
    FakePlatform fake;
    fake.freeMemory = memory;
    fake.files["logo"] = picture;
    fake.files["logo.scr"] = "the old script";
    EXPECT_EQ(RunCommandLine(fake, {"logo"}), kExitFailure);
    EXPECT_NE(fake.diagnostics.find(c.reason), std::string::npos) << fake.diagnostics;
    EXPECT_EQ(fake.diagnostics.find('\n'), fake.diagnostics.size() - 1) << fake.diagnostics;
    EXPECT_EQ(fake.diagnostics.rfind("pixtrace: logo: ", 0), 0u) << fake.diagnostics;
    EXPECT_EQ(fake.files["logo.scr"], "the old script");
    EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf("logo.scr")), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadPictures,
    ::testing::Values(
        BadPicture{"PngInItsSignature", "im_rgb.png", 6, 0, 0, "the file ends inside its PNG data"},
        BadPicture{"PngInItsHeader", "im_rgb.png", 20, 0, 0, "the file ends inside its PNG data"},
        BadPicture{"PngInItsRows", "im_rgba.png", 900, 0, 0, "the file ends inside its PNG data"},
        BadPicture{"PngHeaderCrc", "im_rgb.png", 0, 29, 'x', "a damaged PNG ("},
        BadPicture{"PngBomb", "bad_bomb.png", 0, 0, 0,
                   "200000 x 200000 pixels; at most 32767 a side can be drawn"},
        BadPicture{"Webp", "bad_logo.webp", 0, 0, 0, "WebP pictures are not read; save it as PNG"},
        BadPicture{"BmpInItsHeader", "im_rgb24.bmp", 30, 0, 0, "the file ends inside its header"},
        BadPicture{"BmpInItsRows", "im_rgb24.bmp", 2000, 0, 0, "the file ends inside row 15 of 31"},
        BadPicture{"BmpDepth", "im_rgb24.bmp", 0, 28, 23, "a BMP of 23 bits per pixel"},
        BadPicture{"BmpHuge", "im_rgb24.bmp", 0, 21, 1, "at most 32767 a side"},
        BadPicture{"BmpMasks", "im_rgb565.bmp", 0, 55, '\x55', "not contiguous masks"},
        BadPicture{"JpegInItsHeader", "im_colour.jpg", 100, 0, 0,
                   "the file ends inside its JPEG data"},
        BadPicture{"JpegInItsData", "pil_colour.jpg", 700, 0, 0,
                   "the file ends inside its JPEG data"},
        BadPicture{"JpegDamaged", "im_grey.jpg", 0, 3, '\x01', "a damaged JPEG ("},
        BadPicture{"PbmRawInItsRows", "nb_raw.pbm", 60, 0, 0, "the file ends inside row 9 of 31"},
        BadPicture{"PgmPlainInItsRows", "nb_plain.pgm", 300, 0, 0,
                   "the file ends inside row 3 of 31"},
        BadPicture{"PpmInItsHeader", "nb_raw.ppm", 5, 0, 0, "the file ends inside its header"},
        BadPicture{"SvgOutsideFile", "bad_outside.svg", 0, 0, 0,
                   "the SVG refers to an outside file (logo.png), which is not read"},
        BadPicture{"SvgNestedEndlessly", "bad_deep.svg", 0, 0, 0, "a damaged SVG (XML parse error"},
        BadPicture{"SvgUsesWithoutEnd", "bad_uses.svg", 0, 0, 0,
                   // Refused by librsvg's bound of references, or line by line by the
                   // memory its rendering would take.
                   "SVG"},
        BadPicture{"SvgWithoutASize", "bad_nosize.svg", 0, 0, 0,
                   "the SVG names no size of its own"},
        BadPicture{"SvgBroken", "bad_broken.svg", 0, 0, 0, "a damaged SVG ("},
        BadPicture{"SvgCutShort", "svg_px.svg", 60, 0, 0, "a damaged SVG ("},
        BadPicture{"PgmMaxval", "nb_raw.pgm", 0, 9, '0', "a sample above its maxval"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixtrace
