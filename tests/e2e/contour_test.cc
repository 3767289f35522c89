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

TEST(Contour, WiresOutlineTheRectanglesOfTheSampleLogo) {
  TempFolder folder;
  folder.Write("logo.bmp", SampleLogo());
  const RunResult run = RunCommand(folder, {"--dpi", "600", "--layer", "21", "--contour", "wires",
                                            "-o", "logo.scr", "logo.bmp"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string script = folder.Read("logo.scr");
  ASSERT_NE(script.find("\r\nWIRE 0 ("), std::string::npos);
  EXPECT_EQ(ScriptOutlineFaults(script, 1.0 / 600, 1.0 / 600), "");
  EXPECT_EQ(script.find("CIRCLE"), std::string::npos);
  EXPECT_NE(run.out.find(" WIRE lines, whole-image mode\n"), std::string::npos) << run.out;
}

TEST(Contour, NoneWritesNothingOnLayer199) {
  TempFolder folder;
  folder.Write("logo.bmp", SampleLogo());
  const RunResult run =
      RunCommand(folder, {"-q", "--contour", "none", "-o", "logo.scr", "logo.bmp"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string script = folder.Read("logo.scr");
  EXPECT_NE(script.find("RECT ("), std::string::npos);
  EXPECT_EQ(script.find("199"), std::string::npos);
}

}  // namespace
}  // namespace pixtrace::testing
