// --origin through the built program, on the sample logo of the guides.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "process.h"
#include "support/script_raster.h"

namespace pixtrace::testing {
namespace {

// The sample logo is 256 x 64 pixels: at a scale of 1 its box, centred,
// spans -128..128 and -32..32, and its rectangles and contour lie inside.
TEST(Origin, CenterPutsThePicturesCentreAtZero) {
  TempFolder folder;
  folder.Write("logo.bmp",
               TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) + "/doc/sample-logo.bmp"));
  const RunResult run =
      RunCommand(folder, {"--scale", "1", "--origin", "center", "--contour", "wires", "logo.bmp"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("origin: the picture's lower left corner at (-3.251, -0.813) mm"),
            std::string::npos)
      << run.out;
  double least[2] = {1e9, 1e9}, most[2] = {-1e9, -1e9};
  for (const std::string& line : ScriptLines(folder.Read("logo.scr"))) {
    if (line.rfind("RECT", 0) != 0 && line.rfind("WIRE", 0) != 0) continue;
    int k = 0;
    for (const char* p = line.c_str() + line.find('('); *p != '\0';) {
      char* end = nullptr;
      const double value = std::strtod(p, &end);
      if (end == p) {
        ++p;
        continue;
      }
      least[k] = std::min(least[k], value);
      most[k] = std::max(most[k], value);
      k = 1 - k;
      p = end;
    }
  }
  EXPECT_GE(least[0], -128);
  EXPECT_LE(most[0], 128);
  EXPECT_GE(least[1], -32);
  EXPECT_LE(most[1], 32);
  EXPECT_LT(least[0], most[0]);
}

}  // namespace
}  // namespace pixtrace::testing
