/*
 * Runs the program on several pictures at once and checks the script, the summary or the message
 * that each one leaves on a fake platform held in memory. A batch runs first; its scripts are then
 * compared with those of runs that convert one picture alone on a fresh platform. Both kinds of
 * run take the same options, so a difference points to the batch itself. Script names that clash
 * must end the run before an output is opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/exit_status.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

using testing::MakeBitmap;

// The number changes both the width and the pattern, so pictures taken for one another show up:
// numbers 0, 1 and 2 have 24, 26 and 28 drawn pixels.
std::string PictureNumber(int n) {
  return MakeBitmap({12 + n, 6, 1, [n](int col, int row) { return (col + row * n) % 3 == 0; }});
}

const std::vector<std::string> kOptions = {"--scale", "1", "--layer", "21", "--value", "1"};

std::string SingleScript(const std::string& picture, const std::string& bitmap) {
  FakePlatform fake;
  fake.files[picture] = bitmap;
  std::vector<std::string> arguments = kOptions;
  arguments.push_back(picture);
  EXPECT_EQ(RunCommandLine(fake, arguments), kExitSuccess) << fake.diagnostics;
  // Without a dot rfind gives npos and substr keeps the whole name: "c" leads to "c.scr",
  // "art/b.bmp" to "art/b.scr".
  return fake.files[picture.substr(0, picture.rfind('.')) + ".scr"];
}

// Several pictures, each to the script named after it: the same script as
// its conversion alone, and one summary line each.
TEST(Batch, EachPictureGetsItsOwnScript) {
  FakePlatform fake;
  const std::vector<std::string> pictures = {"a.bmp", "art/b.bmp", "c"};
  std::vector<std::string> arguments = kOptions;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    fake.files[pictures[i]] = PictureNumber(static_cast<int>(i));
    arguments.push_back(pictures[i]);
  }
  ASSERT_EQ(RunCommandLine(fake, arguments), kExitSuccess) << fake.diagnostics;
  const std::vector<std::string> scripts = {"a.scr", "art/b.scr", "c.scr"};
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(fake.files[scripts[i]], SingleScript(pictures[i], fake.files[pictures[i]]))
        << pictures[i];
    const std::string line = pictures[i] + ": " + scripts[i] + " written (" +
                             std::to_string(fake.files[scripts[i]].size()) + " bytes), ";
    EXPECT_NE(fake.output.find(line), std::string::npos) << fake.output;
  }
  EXPECT_EQ(std::count(fake.output.begin(), fake.output.end(), '\n'), 3) << fake.output;
  // Picture 0 draws columns 0, 3, 6 and 9 in its 6 rows, 24 single pixels. They span 10 x 6 pixels
  // of 0.0254 mm, which gives 0.254 x 0.152 mm.
  EXPECT_NE(fake.output.find(
                "a.bmp: a.scr written (" + std::to_string(fake.files["a.scr"].size()) +
                " bytes), 12 x 6 pixels, drawing 0.254 x 0.152 mm, 24 RECT and 24 CIRCLE lines\n"),
            std::string::npos)
      << fake.output;
}

// A picture that fails is named and keeps its old script; the others are
// written, and the status is 1.
TEST(Batch, AFailingPictureIsNamedAndTheOthersAreWritten) {
  FakePlatform fake;
  fake.files["a.bmp"] = PictureNumber(1);
  fake.files["bad.bmp"] = "not a picture at all";
  fake.files["bad.scr"] = "old script";
  fake.files["c.bmp"] = PictureNumber(2);
  std::vector<std::string> arguments = kOptions;
  // c.bmp stands after both failures, so its script shows that the run goes on past them.
  arguments.insert(arguments.end(), {"-q", "a.bmp", "missing.bmp", "bad.bmp", "c.bmp"});
  EXPECT_EQ(RunCommandLine(fake, arguments), kExitFailure);
  EXPECT_EQ(fake.output, "");
  EXPECT_NE(fake.diagnostics.find("pixtrace: missing.bmp: "), std::string::npos)
      << fake.diagnostics;
  EXPECT_NE(fake.diagnostics.find("bad.bmp"), std::string::npos) << fake.diagnostics;
  EXPECT_EQ(fake.files["bad.scr"], "old script");
  // Asked with count, since indexing would add the entry it looks for.
  EXPECT_EQ(fake.files.count("missing.scr"), 0u);
  EXPECT_EQ(fake.files["a.scr"], SingleScript("a.bmp", fake.files["a.bmp"]));
  EXPECT_EQ(fake.files["c.scr"], SingleScript("c.bmp", fake.files["c.bmp"]));
}

// Scripts that could not all be written as named: a usage error before any
// file is opened.
TEST(Batch, AClashOfScriptNamesWritesNothing) {
  // In turn: two pictures with one script name, one picture spelled in two ways, a picture that is
  // its own script, and a picture that another's script would replace.
  for (const std::vector<std::string>& pictures : std::vector<std::vector<std::string>>{
           {"a.bmp", "a.png"}, {"a.bmp", "./a.bmp"}, {"x.scr"}, {"a.bmp", "a.scr"}}) {
    FakePlatform fake;
    for (const std::string& picture : pictures) fake.files[picture] = PictureNumber(1);
    std::vector<std::string> arguments = kOptions;
    arguments.insert(arguments.end(), pictures.begin(), pictures.end());
    EXPECT_EQ(RunCommandLine(fake, arguments), kExitUsage) << pictures[0];
    EXPECT_TRUE(fake.openedForOutput.empty()) << pictures[0];
    EXPECT_EQ(fake.diagnostics.find('\n'), fake.diagnostics.size() - 1) << fake.diagnostics;
  }
}

}  // namespace
}  // namespace pixtrace
