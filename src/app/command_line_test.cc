#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/version.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

TEST(CommandLineRun, HelpGoesToStandardOutput) {
  FakePlatform fake;
  EXPECT_EQ(RunCommandLine(fake, {"--help"}), kExitSuccess);
  EXPECT_EQ(fake.output.rfind("Usage: pixtrace [OPTIONS] BITMAP\n", 0), 0u);
  EXPECT_EQ(fake.diagnostics, "");
  EXPECT_TRUE(fake.openedForOutput.empty());
}

TEST(CommandLineRun, VersionComesFromTheProject) {
  FakePlatform fake;
  EXPECT_EQ(RunCommandLine(fake, {"--version"}), kExitSuccess);
  EXPECT_EQ(fake.output, "pixtrace " + std::string(kVersion) + "\n" +
                             std::string(kMakersNotice) + "\n");
}

// One line on standard error, nothing on standard output, no file touched.
TEST(CommandLineRun, AUsageErrorWritesOneLineAndNothingElse) {
  FakePlatform fake;
  fake.files["logo.bmp"] = testing::MakeBitmap({8, 2, 1, [](int, int) { return 0; }});
  fake.files["BMP.SCR"] = "old script";
  EXPECT_EQ(RunCommandLine(fake, {"--layer", "300", "logo.bmp"}), kExitUsage);
  EXPECT_EQ(fake.output, "");
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: --layer takes a layer number 1..255 except 199 (the contour layer), "
            "not '300'\n");
  EXPECT_TRUE(fake.openedForOutput.empty());
  EXPECT_EQ(fake.files["BMP.SCR"], "old script");
}

TEST(CommandLineRun, WithoutArgumentsItIsTheDialog) {
  FakePlatform fake;
  EXPECT_EQ(RunCommandLine(fake, {}), kExitSuccess);
  EXPECT_EQ(fake.output.rfind("PIXTRACE.EXE erzeugt aus einer BMP-Datei", 0), 0u);
  EXPECT_EQ(fake.diagnostics, "end of input\n");
  EXPECT_EQ(fake.sleeps.empty(), false);  // the banner's pause
}

}  // namespace
}  // namespace pixtrace
