/*
 * Calls the program's entry with lists of arguments and checks the exit status, the two output
 * streams and the files of a fake platform kept in memory. The runs that must be refused start
 * with pictures and old files in place, so that a stray write would show. The list of files opened
 * for output adds what the contents cannot tell: a file opened and written again with the same
 * bytes.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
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
  // Searching backwards from position 0 can match only there, so this tests how the text begins.
  EXPECT_EQ(fake.output.rfind("Usage: pixtrace [OPTIONS] PICTURE...\n", 0), 0u);
  EXPECT_EQ(fake.diagnostics, "");
  EXPECT_TRUE(fake.openedForOutput.empty());
}

TEST(CommandLineRun, VersionComesFromTheProject) {
  FakePlatform fake;
  EXPECT_EQ(RunCommandLine(fake, {"--version"}), kExitSuccess);
  EXPECT_EQ(fake.output,
            "pixtrace " + std::string(kVersion) + "\n" + std::string(kMakersNotice) + "\n");
}

// One line on standard error, nothing on standard output, no file touched.
TEST(CommandLineRun, AUsageErrorWritesOneLineAndNothingElse) {
  FakePlatform fake;
  fake.files["logo.bmp"] = testing::MakeBitmap({8, 2, 1, [](int, int) { return 0; }});
  fake.files["logo.scr"] = "old script";
  EXPECT_EQ(RunCommandLine(fake, {"--layer", "300", "logo.bmp"}), kExitUsage);
  EXPECT_EQ(fake.output, "");
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: --layer takes a layer number 1..255 except 199 (the contour layer), "
            "not '300'\n");
  EXPECT_TRUE(fake.openedForOutput.empty());
  EXPECT_EQ(fake.files["logo.scr"], "old script");
}

TEST(CommandLineRun, WithoutArgumentsItIsTheDialog) {
  FakePlatform fake;
  EXPECT_EQ(RunCommandLine(fake, {}), kExitSuccess);
  EXPECT_EQ(fake.output.rfind("PIXTRACE.EXE erzeugt aus einer BMP-Datei", 0), 0u);
  // Nothing was typed, so the dialog meets the end of its input; the status is still success.
  EXPECT_EQ(fake.diagnostics, "end of input\n");
  EXPECT_EQ(fake.sleeps.empty(), false);  // the banner's pause
}

// "link.svg" leads to the file "out.svg", as a symbolic link would.
struct LinkingPlatform : FakePlatform {
  // Gives two names one identity: a comparison of the path strings alone would miss that they
  // clash.
  std::optional<FileIdentity> IdentityOfPath(const std::string& path) override {
    return FakePlatform::IdentityOfPath(path == "link.svg" ? "out.svg" : path);
  }
};

// A preview over a file the run reads or writes is refused before anything
// is opened for writing; the files stay as they were.
TEST(CommandLineRun, APreviewOverAFileInUseIsAUsageError) {
  // The message holds the part that differs between cases; the check puts the program's name
  // before it and the common reason after it.
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--preview", "out.svg", "-o", "out.svg", "l.bmp"},
       "--preview 'out.svg' is the same file as the script 'out.svg'"},
      {{"--preview", "new.svg", "-o", "new.svg", "l.bmp"},  // new.svg does not exist yet
       "--preview 'new.svg' is the same file as the script 'new.svg'"},
      {{"--preview", "link.svg", "-o", "out.svg", "l.bmp"},
       "--preview 'link.svg' is the same file as the script 'out.svg'"},
      {{"--preview", "l.png", "l.png"},
       "--preview 'l.png' is the same file as the PICTURE 'l.png'"},
      {{"--view", "out.svg", "--preview", "out.svg"},
       "--preview 'out.svg' is the same file as the script of --view 'out.svg'"},
      {{"--view", "out.svg", "--preview", "link.svg"},
       "--preview 'link.svg' is the same file as the script of --view 'out.svg'"},
  };
  for (const Case& c : cases) {
    LinkingPlatform fake;
    fake.files["l.bmp"] = testing::MakeBitmap({8, 2, 1, [](int, int) { return 0; }});
    fake.files["l.png"] = fake.files["l.bmp"];
    fake.files["out.svg"] = "RECT (0 0) (1 1);\n";
    // A copy of names and contents, so the comparison at the end also catches a file that was
    // added, such as new.svg.
    const auto before = fake.files;
    EXPECT_EQ(RunCommandLine(fake, c.arguments), kExitUsage) << c.message;
    EXPECT_EQ(fake.diagnostics, "pixtrace: " + c.message + ": the picture would replace it\n");
    EXPECT_TRUE(fake.openedForOutput.empty()) << c.message;
    EXPECT_EQ(fake.files, before) << c.message;
  }
}

// The counterpart to the refusals: picture, script and preview are three different files, so the
// run must go through.
TEST(CommandLineRun, APreviewOfItsOwnNameIsWritten) {
  LinkingPlatform fake;
  fake.files["l.bmp"] = testing::MakeBitmap({8, 2, 1, [](int, int) { return 0; }});
  EXPECT_EQ(RunCommandLine(fake, {"-q", "--preview", "l.svg", "-o", "l.scr", "l.bmp"}),
            kExitSuccess)
      << fake.diagnostics;
  EXPECT_EQ(fake.files.count("l.svg"), 1u);
}

}  // namespace
}  // namespace pixtrace
