/*
 * Checks the script names derived from pictures and the exact wording of each clash. The clash
 * cases share one fake platform, and ScriptNameClash gets a fresh list each time, so no case
 * depends on the one before.
 */
#include "cli/script_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/platform-fake.h"

namespace pixtrace {
namespace {

TEST(ScriptNames, TheScriptIsNamedAfterThePictureBesideIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"logo.bmp", "logo.scr"},
      {"art/logo.png", "art/logo.scr"},
      {"/home/u/art/logo.svg", "/home/u/art/logo.scr"},
      {"logo", "logo.scr"},
      {"logo.tar.bmp", "logo.tar.scr"},  // the last extension only
      {"art.d/logo", "art.d/logo.scr"},  // a dot of the folder is no extension
      {".logo", ".logo.scr"},            // nor the dot of a hidden file
      {"art/.logo.bmp", "art/.logo.scr"},
      {"LOGO.BMP", "LOGO.scr"},
  };
  for (const auto& [picture, script] : cases) EXPECT_EQ(ScriptPathFor(picture), script) << picture;
}

TEST(ScriptNames, PicturesThatWouldShareAScriptClash) {
  FakePlatform fake;
  fake.files["a.bmp"] = "x";
  fake.files["b.bmp"] = "x";
  fake.files["b.scr"] = "x";
  // The existing b.scr is no clash: a script may replace an old script, as long as that file is
  // not among the pictures.
  EXPECT_EQ(ScriptNameClash(fake, {"a.bmp", "b.bmp"}), std::nullopt);
  // The same file name in another folder gives another script, art/a.scr. That picture does not
  // exist on the fake, so it is compared by name alone.
  EXPECT_EQ(ScriptNameClash(fake, {"a.bmp", "art/a.bmp"}), std::nullopt);
  EXPECT_EQ(ScriptNameClash(fake, {"a.bmp", "a.png"}),
            "'a.bmp' and 'a.png' would both write the script 'a.scr'");
  // The message spells the script after the later picture, hence './a.scr'.
  EXPECT_EQ(ScriptNameClash(fake, {"a.bmp", "./a.bmp"}),
            "'a.bmp' and './a.bmp' would both write the script './a.scr'");
  // A picture given twice clashes with itself, even with another one between.
  EXPECT_EQ(ScriptNameClash(fake, {"a.bmp", "b.bmp", "a.bmp"}),
            "'a.bmp' and 'a.bmp' would both write the script 'a.scr'");
  // A script that is one of the pictures would replace it.
  EXPECT_EQ(ScriptNameClash(fake, {"b.bmp", "b.scr"}),
            "the script named after 'b.bmp', 'b.scr', would replace the picture 'b.scr': give -o "
            "FILE");
  // The name derived from a picture ending in .scr is its own, so one argument is enough for a
  // clash.
  EXPECT_EQ(ScriptNameClash(fake, {"b.scr"}),
            "the script named after 'b.scr', 'b.scr', would replace the picture 'b.scr': give -o "
            "FILE");
}

}  // namespace
}  // namespace pixtrace
