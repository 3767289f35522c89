// --contour through the built program, on the sample logo of the guides.

#include <gtest/gtest.h>

#include <string>

#include "process.h"
#include "support/outline_check.h"

namespace pixtrace::testing {
namespace {

std::string SampleLogo() {
  return TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) + "/doc/sample-logo.bmp");
}

// At 600 dpi a pixel is 1/600 inch, so that pitch goes to the outline check for both axes. The
// wires stand in for the contour's circles, hence no CIRCLE may be left in the script.
TEST(Contour, WiresOutlineTheRectanglesOfTheSampleLogo) {
  TempFolder folder;
  folder.Write("logo.bmp", SampleLogo());
  const RunResult run = RunCommand(folder, {"--dpi", "600", "--layer", "21", "--contour", "wires",
                                            "-o", "logo.scr", "logo.bmp"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string script = folder.Read("logo.scr");
  // A script without a wire stops the test here, before its outlines are checked. The line break
  // in front ties the match to the start of a line.
  ASSERT_NE(script.find("\r\nWIRE 0 ("), std::string::npos);
  EXPECT_EQ(ScriptOutlineFaults(script, 1.0 / 600, 1.0 / 600), "");
  EXPECT_EQ(script.find("CIRCLE"), std::string::npos);
  EXPECT_NE(run.out.find(" WIRE lines, whole-image mode\n"), std::string::npos) << run.out;
}

// The preview draws the wires: nothing of the script is skipped, and the
// contour's group of the picture holds their paths.
TEST(Contour, ThePreviewDrawsTheWires) {
  TempFolder folder;
  folder.Write("logo.bmp", SampleLogo());
  const RunResult run = RunCommand(folder, {"-q", "--contour", "wires", "--preview",
                                            "logo-preview.svg", "-o", "logo.scr", "logo.bmp"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err.find("skipped"), std::string::npos) << run.err;
  const std::string script = folder.Read("logo.scr");
  const std::string svg = folder.Read("logo-preview.svg");
  const std::size_t group = svg.find("<g class=\"wires\"");
  ASSERT_NE(group, std::string::npos) << svg.substr(0, 600);
  // The group's text runs up to the first closing tag after it, so a group nested inside would cut
  // the count of paths short.
  const std::string wires = svg.substr(group, svg.find("</g>", group) - group);
  std::size_t paths = 0, lines = 0;
  for (std::size_t at = wires.find("<path"); at != std::string::npos;
       at = wires.find("<path", at + 1))
    ++paths;
  // Both counts need only be above 0. They are not compared with each other, so the test leaves
  // open how many wires one path draws.
  for (std::size_t at = script.find("\nWIRE 0 ("); at != std::string::npos;
       at = script.find("\nWIRE 0 (", at + 1))
    ++lines;
  EXPECT_GT(lines, 0u);
  EXPECT_GT(paths, 0u);
}

TEST(Contour, NoneWritesNothingOnLayer199) {
  TempFolder folder;
  folder.Write("logo.bmp", SampleLogo());
  const RunResult run =
      RunCommand(folder, {"-q", "--contour", "none", "-o", "logo.scr", "logo.bmp"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string script = folder.Read("logo.scr");
  EXPECT_NE(script.find("RECT ("), std::string::npos);
  // The digits are looked for in the whole script, coordinates included, so the picture and
  // resolution used here must give no number with 199 in it.
  EXPECT_EQ(script.find("199"), std::string::npos);
}

}  // namespace
}  // namespace pixtrace::testing
