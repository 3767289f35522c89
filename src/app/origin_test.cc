// --origin by options: the whole drawing (rectangles and contour) moved so
// that the picture's box lies where asked, in both memory modes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/exit_status.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"
#include "support/script_raster.h"

namespace pixtrace {
namespace {

using testing::MakeBitmap;
using testing::ScriptLines;

constexpr double kWholeImage = 1e9;
constexpr double kLineByLine = 1;

// 9 x 5 pixels, drawn only in columns 2..6 of the lower three rows: the
// picture's box is larger than the drawing's.
const std::string kPicture = MakeBitmap(
    {9, 5, 1, [](int c, int r) { return c >= 2 && c <= 6 && r <= 2 && (c + r) % 4 != 0; }});

struct Converted {
  std::string script;
  std::string output;
  std::string diagnostics;
};

Converted Convert(std::vector<std::string> options, double memory) {
  FakePlatform fake;
  fake.files["logo.bmp"] = kPicture;
  fake.freeMemory = memory;
  for (const char* option : {"--scale", "0.5,0.25", "--unit", "mm", "--value", "1"})
    options.push_back(option);
  options.push_back("logo.bmp");
  EXPECT_EQ(RunCommandLine(fake, options), kExitSuccess) << fake.diagnostics;
  return {fake.files["logo.scr"], fake.output, fake.diagnostics};
}

bool Places(const std::string& line) {
  return line.rfind("RECT", 0) == 0 || line.rfind("CIRCLE", 0) == 0 || line.rfind("WIRE", 0) == 0;
}

// The numbers of a line's points, X and Y in turn.
std::vector<double> PointNumbers(const std::string& line) {
  std::vector<double> numbers;
  for (const char* p = line.c_str() + line.find('('); *p != '\0';) {
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    if (end == p) {
      ++p;
    } else {
      numbers.push_back(value);
      p = end;
    }
  }
  return numbers;
}

struct OriginCase {
  const char* name;
  std::string origin;
  double dx, dy;  // what it adds to every X and Y, in mm
};

void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.name; }

class Origin : public ::testing::TestWithParam<OriginCase> {};

// Every point of every rectangle, circle and wire moves by the same
// amount, the picture's box (not the drawing's) decides it, and every other
// line stays as it was: with circles and wires, merged or not, mirrored or
// not, on one layer or several, in both modes.
TEST_P(Origin, MovesEveryPointOfTheDrawingAlike) {
  const OriginCase& c = GetParam();
  // Layer 16 is mirrored (a bottom layer); two layers take the road by
  // layers, which a mirrored layer with --merge takes too.
  const std::vector<std::vector<std::string>> variants = {{},
                                                          {"--merge"},
                                                          {"--contour", "wires"},
                                                          {"--merge", "--contour", "wires"},
                                                          {"--layer", "16"},
                                                          {"--layer", "16", "--merge"},
                                                          {"--layer", "21,22"},
                                                          {"--layer", "21,22", "--merge"}};
  for (const double memory : {kWholeImage, kLineByLine}) {
    for (const std::vector<std::string>& variant : variants) {
      SCOPED_TRACE((memory == kWholeImage ? "whole image " : "line by line ") +
                   ::testing::PrintToString(variant));
      std::vector<std::string> moved = variant;
      moved.insert(moved.end(), {"--origin", c.origin});
      const std::vector<std::string> before = ScriptLines(Convert(variant, memory).script);
      const std::vector<std::string> after = ScriptLines(Convert(moved, memory).script);
      ASSERT_EQ(after.size(), before.size());
      int moves = 0;
      for (std::size_t i = 0; i < before.size(); ++i) {
        if (!Places(before[i])) {
          EXPECT_EQ(after[i], before[i]);
          continue;
        }
        const std::vector<double> from = PointNumbers(before[i]), to = PointNumbers(after[i]);
        ASSERT_EQ(to.size(), from.size()) << after[i];
        for (std::size_t k = 0; k < from.size(); ++k, ++moves) {
          // Both printed with six decimals.
          EXPECT_NEAR(to[k], from[k] + (k % 2 == 0 ? c.dx : c.dy), 1.5e-6) << before[i] << "\n"
                                                                           << after[i];
        }
      }
      EXPECT_GT(moves, 0);
    }
  }
}

// The picture is 4.5 x 1.25 mm; its lower left corner is at (-0.25,
// 0.125) mm where the dialog puts it.
INSTANTIATE_TEST_SUITE_P(Table, Origin,
                         ::testing::Values(OriginCase{"LowerLeft", "lower-left", 0.25, -0.125},
                                           OriginCase{"Center", "center", -2, -0.75},
                                           OriginCase{"Point", "3,-2", 3.25, -2.125},
                                           OriginCase{"PointAtTheDefault", "-0.25,0.125", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Not given, the drawing stays where the dialog puts it; the summary says
// where the picture's and the drawing's corners went.
TEST(OriginOption, TheSummaryNamesWhereTheCornersWent) {
  const Converted plain = Convert({}, kWholeImage);
  EXPECT_NE(plain.output.find("origin: the picture's lower left corner at (-0.250, 0.125) mm"),
            std::string::npos)
      << plain.output;
  const Converted moved = Convert({"--origin", "lower-left"}, kWholeImage);
  EXPECT_NE(moved.output.find("origin: the picture's lower left corner at (0.000, 0.000) mm, "
                              "the drawing's at (1.000, 0.000) mm"),
            std::string::npos)
      << moved.output;
  EXPECT_NE(moved.script.find("\r\nRECT (     1.000000      0.000000) "), std::string::npos);
}

// A warning's place is where the script puts the stroke, moved too.
TEST(OriginOption, WarningsNameTheMovedPlace) {
  const std::string plain = Convert({"--min-feature", "5"}, kWholeImage).diagnostics;
  const std::string moved =
      Convert({"--min-feature", "5", "--origin", "lower-left"}, kWholeImage).diagnostics;
  const auto place = [](const std::string& text) {
    const std::size_t at = text.find("the first at (");
    EXPECT_NE(at, std::string::npos) << text;
    return PointNumbers(text.substr(at));
  };
  const std::vector<double> from = place(plain), to = place(moved);
  ASSERT_GE(from.size(), 2u);
  ASSERT_GE(to.size(), 2u);
  EXPECT_NEAR(to[0], from[0] + 0.25, 1e-3);
  EXPECT_NEAR(to[1], from[1] - 0.125, 1e-3);
}

// Line by line, a Y value that fills its field (100000.000000) stands
// apart from the X before it, whichever road writes the rectangles: the
// lines hold whole-image mode's numbers, each one a number of its own.
TEST(OriginOption, LineByLineSetsFullValuesApart) {
  const std::vector<std::vector<std::string>> variants = {
      {}, {"--merge"}, {"--layer", "16"}, {"--layer", "16", "--merge"}, {"--layer", "21,22"}};
  for (const std::vector<std::string>& variant : variants) {
    SCOPED_TRACE(::testing::PrintToString(variant));
    std::vector<std::string> options = variant;
    options.insert(options.end(), {"--origin", "0,99999.5"});
    const auto rects = [](const std::string& script) {
      std::vector<std::string> lines;
      for (const std::string& line : ScriptLines(script))
        if (line.rfind("RECT", 0) == 0) lines.push_back(line);
      return lines;
    };
    const std::vector<std::string> whole = rects(Convert(options, kWholeImage).script);
    const std::vector<std::string> byLine = rects(Convert(options, kLineByLine).script);
    ASSERT_EQ(byLine.size(), whole.size());
    bool full = false;
    for (std::size_t i = 0; i < byLine.size(); ++i) {
      EXPECT_EQ(PointNumbers(byLine[i]), PointNumbers(whole[i])) << byLine[i];
      EXPECT_EQ(byLine[i].find("000100"), std::string::npos) << byLine[i];
      full = full || byLine[i].find(" 100000.") != std::string::npos;
    }
    EXPECT_TRUE(full);
  }
}

// An origin beyond the script's number fields fails as a scale beyond them
// does: exit status 1, the old script kept, and the message names --origin.
TEST(OriginOption, BeyondTheNumberFieldsFails) {
  FakePlatform fake;
  fake.files["logo.bmp"] = kPicture;
  fake.files["logo.scr"] = "old";
  EXPECT_EQ(RunCommandLine(fake, {"--scale", "1", "--origin", "999999.9,0", "logo.bmp"}),
            kExitFailure);
  EXPECT_EQ(fake.files["logo.scr"], "old");
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: logo.scr: the drawing's coordinates are too large for the script's number "
            "fields: use a smaller --scale or a higher --dpi, or an --origin nearer 0,0\n");
}

}  // namespace
}  // namespace pixtrace
