// A batch of pictures as a shell user runs it: xargs with eight at a time,
// or all of them in one command, each picture to the script named after it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"

namespace pixtrace::testing {
namespace {

constexpr int kPictures = 20;

std::string Name(int n) { return "logo" + std::to_string(n); }

std::string Picture(int n) {
  return MakeBitmap(
      {40 + n, 30, 1, [n](int col, int row) { return (col / (1 + n % 4) + row / 3) % 2; }});
}

// `command` run by the shell in `folder`; its exit status.
int Shell(const TempFolder& folder, const std::string& command) {
  const std::string line = "cd '" + folder.path() + "' && " + command + " 2>errors.txt";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return -1;
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kOptions = " -q --dpi 300 --layer 21 --value 1 --min-feature 0 --min-gap 0";

// The script of each picture converted alone, with -o.
std::vector<std::string> SingleScripts() {
  std::vector<std::string> scripts;
  for (int n = 0; n < kPictures; ++n) {
    TempFolder folder;
    folder.Write("p.bmp", Picture(n));
    RunResult run = RunCommand(
        folder, {"-q", "--dpi", "300", "--layer", "21", "--value", "1", "-o", "p.scr", "p.bmp"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    scripts.push_back(folder.Read("p.scr"));
  }
  return scripts;
}

TEST(Batch, XargsAndOneCommandGiveTheSingleConversionsScripts) {
  const std::vector<std::string> single = SingleScripts();
  for (const std::string& command :
       {"ls *.bmp | xargs -P8 -n1 '" + std::string(PIXTRACE_BINARY) + "'" + kOptions,
        "'" + std::string(PIXTRACE_BINARY) + "'" + kOptions + " *.bmp"}) {
    TempFolder folder;
    for (int n = 0; n < kPictures; ++n) folder.Write(Name(n) + ".bmp", Picture(n));
    EXPECT_EQ(Shell(folder, command), 0) << command << "\n" << folder.Read("errors.txt");
    EXPECT_EQ(folder.Read("errors.txt"), "") << command;
    for (int n = 0; n < kPictures; ++n)
      EXPECT_TRUE(folder.Read(Name(n) + ".scr") == single[static_cast<std::size_t>(n)])
          << command << ": " << Name(n) << ".scr differs";
    // Nothing else: no BMP.SCR, no temporary left.
    EXPECT_EQ(FolderContents(folder).size(), 2u * kPictures + 1) << command;
  }
}

TEST(Batch, AFailingPictureIsNamedTheOthersAreWritten) {
  const std::vector<std::string> single = SingleScripts();
  for (const std::string& command :
       {"ls *.bmp | xargs -P8 -n1 '" + std::string(PIXTRACE_BINARY) + "'" + kOptions,
        "'" + std::string(PIXTRACE_BINARY) + "'" + kOptions + " *.bmp"}) {
    TempFolder folder;
    for (int n = 0; n < kPictures; ++n) folder.Write(Name(n) + ".bmp", Picture(n));
    folder.Write(Name(7) + ".bmp", "GIF89a, not a bitmap");
    folder.Write(Name(7) + ".scr", "old script\r\n");
    // xargs reports a failed command by its own status 123.
    const int status = Shell(folder, command);
    EXPECT_TRUE(status == 1 || status == 123) << command << ": " << status;
    const std::string errors = folder.Read("errors.txt");
    EXPECT_NE(errors.find("pixtrace: logo7.bmp: GIF pictures are not read; save it as PNG"),
              std::string::npos)
        << errors;
    EXPECT_EQ(folder.Read(Name(7) + ".scr"), "old script\r\n");
    for (int n = 0; n < kPictures; ++n) {
      if (n == 7) continue;
      EXPECT_TRUE(folder.Read(Name(n) + ".scr") == single[static_cast<std::size_t>(n)])
          << command << ": " << Name(n) << ".scr differs";
    }
  }
}

// One command for all of them, and the status of the command itself.
TEST(Batch, OneCommandFailsWithStatusOne) {
  TempFolder folder;
  folder.Write("a.bmp", Picture(1));
  folder.Write("b.bmp", "not a bitmap");
  RunResult run = RunCommand(folder, {"--layer", "21", "a.bmp", "b.bmp", "c.bmp"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("pixtrace: c.bmp: "), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  EXPECT_EQ(run.out.rfind("a.bmp: a.scr written (", 0), 0u) << run.out;
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"a.bmp", "a.scr", "b.bmp"}));
}

}  // namespace
}  // namespace pixtrace::testing
