// Line-by-line mode as a user reaches it: a picture too large for the
// memory the process may still take (its address space is limited).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"
#include "transcript.h"

namespace pixtrace::testing {
namespace {

// 8000 x 2500 pixels in blocks: a whole-image grid would take 80 MB.
std::string Blocks() {
  return MakeBitmap({8000, 2500, 1, [](int c, int r) { return (c / 500 + r / 250) % 2; }});
}

constexpr long long kLimit = 64LL << 20;

TEST(LineByLine, SameRectanglesAsWholeImageWithNoticesAndCounter) {
#ifdef PIXTRACE_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot be set under the sanitizers";
#endif
  TempFolder whole, limited;
  std::string bitmap = Blocks();
  whole.Write("blocks.bmp", bitmap);
  limited.Write("blocks.bmp", bitmap);
  const std::string answers = "blocks.bmp\nSJ\n\n16\n0\n";
  RunResult wholeRun = RunWithPipes(whole.path(), answers);
  RunOptions limitedOptions;
  limitedOptions.addressSpaceLimit = kLimit;
  RunResult limitedRun = RunWithPipes(limited.path(), answers, limitedOptions);
  EXPECT_EQ(limitedRun.exitStatus, 0);
  EXPECT_EQ(limitedRun.err, "");

  EXPECT_NE(limitedRun.out.find(
                "Der freie DOS-Speicherplatz reicht NICHT f\x81r ein zweidimensionales Array!\n"
                "Not enough DOS-Memory for a 2-dim. array!\n"
                "Ich mach's zeilenweise, ohne Kontur-Layer (199)\n"
                "I'll do it line by line without contour layer (199)\n"
                "Y= 2500   1 \rY= 2500   2 \rY= 2500   3 "),
            std::string::npos);
  EXPECT_NE(limitedRun.out.find("\rY= 2500   2500 \nEs wurde die Farbe"), std::string::npos);
  EXPECT_EQ(wholeRun.out.find("Not enough DOS-Memory"), std::string::npos);

  std::string wholeScript = whole.Read("BMP.SCR");
  std::string lineScript = limited.Read("BMP.SCR");
  auto wholeRects = ReadRects(wholeScript);
  auto lineRects = ReadRects(lineScript);
  ASSERT_EQ(wholeRects.size(), lineRects.size());
  ASSERT_EQ(wholeRects.size(), 2500u * 8);
  for (size_t i = 0; i < wholeRects.size(); ++i) {
    EXPECT_EQ(wholeRects[i].x1, lineRects[i].x1);
    EXPECT_EQ(wholeRects[i].y1, lineRects[i].y1);
    EXPECT_EQ(wholeRects[i].x2, lineRects[i].x2);
    EXPECT_EQ(wholeRects[i].y2, lineRects[i].y2);
  }
  EXPECT_EQ(CountOf(lineScript, "WINDOW FIT;"), 1);
  EXPECT_EQ(CountOf(lineScript, "CIRCLE"), 0);
  EXPECT_EQ(CountOf(wholeScript, "WINDOW FIT;"), 2);
  // The line-by-line texts carry no blanks of their own.
  EXPECT_NE(
      lineScript.find("\r\nRECT (   499.500000   250.500000)(   999.500000   251.500000);\r\n"),
      std::string::npos);
}

// 4000 x 40000 pixels: more rows than the contour's grid holds, so the
// conversion by options goes line by line with memory to spare as well as
// under a tight address-space limit, and says why there is no contour.
TEST(LineByLine, APictureBeyondTheGridConvertsTheSameAtEveryMemory) {
  TempFolder plenty, limited;
  const std::string bitmap =
      MakeBitmap({4000, 40000, 1, [](int c, int r) { return r % 1000 == 0 && c < 64 ? 0 : 1; }});
  plenty.Write("tall.bmp", bitmap);
  limited.Write("tall.bmp", bitmap);
  const std::vector<std::string> arguments = {"-q", "--value", "0", "tall.bmp"};
  RunResult plentyRun = RunCommand(plenty, arguments);
  EXPECT_EQ(plentyRun.exitStatus, 0);
  EXPECT_NE(plentyRun.err.find("pixtrace: tall.bmp: no contour: the picture is 4000 x 40000 "
                               "pixels, beyond the 32767 x 32767 that the contour is traced on; "
                               "converted line by line\n"),
            std::string::npos)
      << plentyRun.err;
  const std::string script = plenty.Read("tall.scr");
  EXPECT_EQ(CountOf(script, "RECT"), 40);
  EXPECT_EQ(CountOf(script, "CIRCLE"), 0);
#ifndef PIXTRACE_SANITIZED
  // An address-space limit cannot be set under the sanitizers.
  RunResult limitedRun = RunCommand(limited, arguments, 60000LL * 1024);
  EXPECT_EQ(limitedRun.exitStatus, 0);
  EXPECT_EQ(limitedRun.err, plentyRun.err);
  EXPECT_TRUE(limited.Read("tall.scr") == script) << "the scripts differ";
#endif
}

}  // namespace
}  // namespace pixtrace::testing
