// Pictures of other formats as a user converts them: the built program on
// a PNG, a JPEG and an SVG gives the script of the 1-bit BMP of the drawn
// pixels, also line by line under an address-space limit, where the
// libraries are loaded for the picture that needs them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"

namespace pixtrace::testing {
namespace {

std::string Fixture(const std::string& name) {
  return TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) + "/tests/fixtures/pictures/" +
                              name);
}

RunResult Convert(const TempFolder& folder, std::vector<std::string> arguments,
                  long long addressSpace = 0) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.addressSpaceLimit = addressSpace;
  return RunWithPipes(folder.path(), "", options);
}

// Each format's picture beside its twin, the script byte for byte.
TEST(Pictures, EachFormatGivesItsTwinsScript) {
  for (const char* name :
       {"im_rgba.png", "pil_colour.jpg", "nb_raw16.pgm", "svg_px.svg", "im_argb32.bmp"}) {
    TempFolder folder;
    const std::string picture = name;
    const std::string stem = picture.substr(0, picture.rfind('.'));
    folder.Write(picture, Fixture(picture));
    folder.Write("twin.bmp", Fixture(stem + ".twin.bmp"));
    const RunResult drawn = Convert(folder, {"-q", "-o", "picture.scr", picture});
    const RunResult twin = Convert(folder, {"-q", "-o", "twin.scr", "--value", "1", "twin.bmp"});
    ASSERT_EQ(drawn.exitStatus, 0) << picture << ": " << drawn.err;
    ASSERT_EQ(twin.exitStatus, 0) << twin.err;
    EXPECT_EQ(folder.Read("picture.scr"), folder.Read("twin.scr")) << picture;
  }
}

// 8000 x 2500 pixels in blocks, a PNG of a few kilobytes: line by line under
// a limit the whole picture's grid does not fit, the script of its twin
// there too.
TEST(Pictures, APngLineByLineUnderALimitIsItsTwin) {
#ifdef PIXTRACE_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot be set under the sanitizers";
#endif
  constexpr long long kLimit = 64LL << 20;
  TempFolder folder;
  folder.Write("blocks.png", Fixture("e2e_blocks.png"));
  folder.Write("twin.bmp",
               MakeBitmap({8000, 2500, 1, [](int c, int r) { return (c / 500 + r / 250) % 2; }}));
  const RunResult drawn = Convert(folder, {"-o", "png.scr", "blocks.png"}, kLimit);
  const RunResult twin = Convert(folder, {"-o", "twin.scr", "--value", "1", "twin.bmp"}, kLimit);
  ASSERT_EQ(drawn.exitStatus, 0) << drawn.err;
  ASSERT_EQ(twin.exitStatus, 0) << twin.err;
  EXPECT_NE(drawn.out.find("line-by-line mode"), std::string::npos) << drawn.out;
  EXPECT_NE(drawn.out.find("blocks.png: 8000 x 2500 pixels, PNG, 1-bit grey"), std::string::npos)
      << drawn.out;
  EXPECT_EQ(folder.Read("png.scr"), folder.Read("twin.scr"));
}

TEST(Pictures, AnUnreadFormatIsOneLineAndKeepsTheOldScript) {
  TempFolder folder;
  folder.Write("logo.webp", Fixture("bad_logo.webp"));
  folder.Write("logo.scr", "old script");
  const RunResult result = Convert(folder, {"logo.webp"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "pixtrace: logo.webp: WebP pictures are not read; save it as PNG\n");
  EXPECT_EQ(folder.Read("logo.scr"), "old script");
}

}  // namespace
}  // namespace pixtrace::testing
