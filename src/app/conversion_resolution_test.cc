// A conversion whose pixel is smaller than the script's resolution (one
// millionth of its unit) fails before anything is written; one that just
// reaches it is converted.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

// One set of size options and the outcome it must have; the message leaves out the program's name
// and the script's path, which the test puts before it.
struct ResolutionCase {
  const char* name;
  std::vector<std::string> options;
  std::string message;  // empty: converted
};

// gtest calls this to show the case by its name in failures.
void PrintTo(const ResolutionCase& c, std::ostream* os) { *os << c.name; }

class PixelSize : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(PixelSize, BelowTheScriptsResolutionFailsBeforeWriting) {
  const ResolutionCase& c = GetParam();
  FakePlatform fake;
  fake.files["logo.bmp"] = testing::MakeBitmap({8, 2, 1, [](int col, int) { return col % 2; }});
  // An old script is in place, so a failure that came after the first write would be seen.
  fake.files["out.scr"] = "the old script";
  std::vector<std::string> arguments = c.options;
  arguments.insert(arguments.end(), {"-q", "-o", "out.scr", "logo.bmp"});
  const int status = RunCommandLine(fake, arguments);
  if (c.message.empty()) {
    EXPECT_EQ(status, kExitSuccess) << fake.diagnostics;
    // The old text has no RECT, so finding one shows that the script was replaced.
    EXPECT_NE(fake.files["out.scr"].find("RECT"), std::string::npos);
    return;
  }
  EXPECT_EQ(status, kExitFailure);
  // Compared as a whole: the message must be the sole line, even with -q.
  EXPECT_EQ(fake.diagnostics, "pixtrace: out.scr: " + c.message + "\n");
  EXPECT_EQ(fake.files["out.scr"], "the old script");
  EXPECT_TRUE(fake.openedForOutput.empty());
}

// The middle part that the messages share. It is an array, so one operand beside it has to be a
// std::string for + to join them.
constexpr char kSameCoordinates[] = "so neighbouring pixels would get the same coordinates: give ";

// The limit itself is allowed: 1000000 dpi gives exactly 0.000001 inch and is converted, 1000001
// is not. The size offered in mic is the same pixel, an inch being 25400 mic: 25400 / 1e9 =
// 2.54e-05, and 1e-7 mm is 0.0001 mic. For ScaleYInMm the y scale alone is too small, and that is
// enough to fail. In mic no smaller unit is offered, which leaves the larger scale as the advice.
INSTANTIATE_TEST_SUITE_P(
    Table, PixelSize,
    ::testing::Values(
        ResolutionCase{"DpiFarTooHigh",
                       {"--dpi", "1e9"},
                       std::string("a pixel of 1e-09 inch is smaller than the script's resolution "
                                   "(0.000001 inch), ") +
                           kSameCoordinates +
                           "a --dpi of at most 1000000, or the same size in a smaller unit "
                           "(--scale 2.54e-05 --unit mic)"},
        ResolutionCase{"DpiJustTooHigh",
                       {"--dpi", "1000001"},
                       std::string("a pixel of 9.99999e-07 inch is smaller than the script's "
                                   "resolution (0.000001 inch), ") +
                           kSameCoordinates +
                           "a --dpi of at most 1000000, or the same size in a smaller unit "
                           "(--scale 0.0254 --unit mic)"},
        ResolutionCase{"ScaleYInMm",
                       {"--scale", "1,1e-7", "--unit", "mm"},
                       std::string("a pixel of 1e-07 mm is smaller than the script's resolution "
                                   "(0.000001 mm), ") +
                           kSameCoordinates +
                           "a larger --scale, or the same size in a smaller unit (--scale 0.0001 "
                           "--unit mic)"},
        ResolutionCase{"ScaleInTheSmallestUnit",
                       {"--scale", "1e-7", "--unit", "mic"},
                       std::string("a pixel of 1e-07 mic is smaller than the script's resolution "
                                   "(0.000001 mic), ") +
                           kSameCoordinates + "a larger --scale"},
        ResolutionCase{"DpiAtTheResolution", {"--dpi", "1000000"}, ""},
        ResolutionCase{"ScaleAtTheResolution", {"--scale", "0.000001", "--unit", "mm"}, ""}));

}  // namespace
}  // namespace pixtrace
