// Bitmaps as ImageMagick writes them by default, through the built program:
// a run-length compressed file gives the script and screen of the same
// picture stored uncompressed; another compression ends with its message
// and leaves an earlier script as it was.

#include <gtest/gtest.h>

#include <string>

#include "process.h"

namespace pixtrace::testing {
namespace {

std::string Fixture(const std::string& name) {
  return TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) + "/tests/fixtures/" + name);
}

TEST(Compressed, Rle8FileRunsAsItsUncompressedTwin) {
  TempFolder compressed, twin;
  compressed.Write("pic.bmp", Fixture("im_p8_bmp3.bmp"));
  twin.Write("pic.bmp", Fixture("im_p8_bmp3_none.bmp"));
  const std::string answers = "pic.bmp\nSJ\n\n16\n0\n";
  const RunResult a = RunWithPipes(compressed.path(), answers);
  const RunResult b = RunWithPipes(twin.path(), answers);
  EXPECT_EQ(a.exitStatus, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(compressed.Read("BMP.SCR"), twin.Read("BMP.SCR"));
  EXPECT_NE(a.out.find("color $0 has been filtered"), std::string::npos) << a.out;
}

TEST(Compressed, OtherCompressionEndsBeforeTheScriptIsOpened) {
  TempFolder folder;
  std::string jpeg = Fixture("im_p8_bmp3_none.bmp");
  jpeg[30] = 4;
  folder.Write("pic.bmp", jpeg);
  folder.Write("BMP.SCR", "earlier script\r\n");
  const RunResult result = RunWithPipes(folder.path(), "pic.bmp\nSJ\n\n16\n0\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("\"pic.bmp\" is compressed (JPEG, 8 bits) and cannot be read.\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(folder.Read("BMP.SCR"), "earlier script\r\n");
}

}  // namespace
}  // namespace pixtrace::testing
