// The board-house checks as a user meets them: a warning that names the
// file and the place, and --strict that keeps the old script.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"

namespace pixtrace::testing {
namespace {

// At 600 dpi a line one pixel high (0.042 mm) in stored row 4, columns
// 10..29, above a block of 8 rows.
std::string ThinLine() {
  return MakeBitmap({40, 20, 1, [](int col, int row) {
                       if (row == 4) return col >= 10 && col < 30 ? 1 : 0;
                       return row >= 8 && row < 16 && col >= 5 && col < 35 ? 1 : 0;
                     }});
}

TEST(BoardChecks, AWarningNamesTheFileAndThePlace) {
  TempFolder folder;
  folder.Write("logo.bmp", ThinLine());
  RunResult result = RunCommand(
      folder, {"--layer", "21", "--value", "1", "-o", "logo.scr", "--min-gap", "0", "logo.bmp"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // The first stroke too thin is the line's first pixel upwards: column 10
  // of row 5, at 10 and 5 pixels of 25.4/600 mm.
  EXPECT_EQ(result.err,
            "pixtrace: logo.bmp: warning: layer 21: 20 strokes thinner than 0.150 mm "
            "(--min-feature), the first at (0.423, 0.212) mm; all reach 0.150 mm at --dpi 169 "
            "or lower (the shortest is 1 pixel)\n");
  EXPECT_NE(result.out.find("\nlayer 21: thinnest stroke 0.042 mm, narrowest gap 0.127 mm, "),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(folder.Exists("logo.scr"));
}

TEST(BoardChecks, StrictFailsAndKeepsTheOldScript) {
  TempFolder folder;
  folder.Write("logo.bmp", ThinLine());
  folder.Write("logo.scr", "old script\r\n");
  RunResult result = RunCommand(folder, {"--strict", "-q", "-o", "logo.scr", "logo.bmp"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("pixtrace: logo.bmp: warning: layer 198: 20 strokes thinner"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("pixtrace: logo.scr: not written: the artwork is below the limits"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(folder.Read("logo.scr"), "old script\r\n");
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"logo.bmp", "logo.scr"}));
}

}  // namespace
}  // namespace pixtrace::testing
