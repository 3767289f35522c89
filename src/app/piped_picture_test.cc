// A picture that can be read only once (a pipe, a FIFO, standard input)
// converts as the same picture from a file does.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/exit_status.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

using testing::MakeBitmap;

std::string Logo(int width, int height) {
  return MakeBitmap({width, height, 1, [](int c, int r) { return ((c / 7) ^ (r / 5)) & 1; }});
}

// 2400 x 1200 pixels of 1 bit: 360 KB, more than one of the blocks it is
// held in.
std::string Large() {
  return MakeBitmap({2400, 1200, 1, [](int c, int r) { return (c / 300 + r / 100) % 2; }});
}

const std::vector<std::string> kOptions = {"--dpi", "300", "--layer", "21", "--value", "1"};

struct FileRun {
  std::string script;
  std::string output;
  std::string diagnostics;
};

FileRun ConvertFrom(const std::string& bitmap, const std::string& pipePath,
                    const std::string& operand) {
  FakePlatform fake;
  if (pipePath.empty()) {
    fake.files[operand] = bitmap;
  } else {
    fake.pipes[pipePath] = bitmap;
  }
  std::vector<std::string> arguments = kOptions;
  arguments.insert(arguments.end(), {"-o", "out.scr", operand});
  EXPECT_EQ(RunCommandLine(fake, arguments), kExitSuccess) << fake.diagnostics;
  return {fake.files["out.scr"], fake.output, fake.diagnostics};
}

struct PipeCase {
  const char* name;
  std::string pipePath;  // where the fake holds the pipe
  std::string operand;
  bool large;
};

void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

class PipedPicture : public ::testing::TestWithParam<PipeCase> {};

TEST_P(PipedPicture, ConvertsAsTheFileDoes) {
  const PipeCase& c = GetParam();
  const std::string bitmap = c.large ? Large() : Logo(60, 40);
  const FileRun fromFile = ConvertFrom(bitmap, "", "logo.bmp");
  ASSERT_NE(fromFile.script.find("RECT"), std::string::npos);
  const FileRun fromPipe = ConvertFrom(bitmap, c.pipePath, c.operand);
  EXPECT_EQ(fromPipe.script, fromFile.script);
  EXPECT_EQ(fromPipe.diagnostics, fromFile.diagnostics);
  // The summary names the picture as it was given.
  EXPECT_EQ(fromPipe.output.rfind(c.operand + ": ", 0), 0u) << fromPipe.output;
}

INSTANTIATE_TEST_SUITE_P(Table, PipedPicture,
                         ::testing::Values(PipeCase{"Dash", kStandardInputPath, "-", false},
                                           PipeCase{"DevStdin", kStandardInputPath,
                                                    kStandardInputPath, false},
                                           PipeCase{"Fifo", "logo.fifo", "logo.fifo", false},
                                           PipeCase{"DashLarge", kStandardInputPath, "-", true},
                                           PipeCase{"FifoLarge", "logo.fifo", "logo.fifo", true}),
                         [](const auto& test) { return std::string(test.param.name); });

// The picture is held in memory whole: beyond the free memory it is refused
// with one line, and the old script stays.
TEST(PipedPicture, BeyondTheFreeMemoryIsRefused) {
  FakePlatform fake;
  fake.pipes[kStandardInputPath] = Large();
  fake.freeMemory = 300 * 1024;
  fake.files["out.scr"] = "the old script";
  std::vector<std::string> arguments = kOptions;
  arguments.insert(arguments.end(), {"-o", "out.scr", "-"});
  EXPECT_EQ(RunCommandLine(fake, arguments), kExitFailure);
  EXPECT_EQ(
      fake.diagnostics,
      "pixtrace: -: the picture from a pipe does not fit in the free memory: give it as a file\n");
  EXPECT_EQ(fake.files["out.scr"], "the old script");
  EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf("out.scr")), 0u);
}

// The dialog's probe and byte-wise open read the same bytes of a FIFO.
TEST(PipedPicture, TheDialogReadsAFifoAsAFile) {
  const std::string answers = "D300\n21\n1\n";
  FakePlatform fromFile;
  fromFile.files["logo.bmp"] = Logo(60, 40);
  fromFile.Type("logo.bmp\n" + answers);
  RunCommandLine(fromFile, {});
  ASSERT_NE(fromFile.files["BMP.SCR"].find("RECT"), std::string::npos);
  FakePlatform fromFifo;
  fromFifo.pipes["logo.fifo"] = Logo(60, 40);
  fromFifo.Type("logo.fifo\n" + answers);
  RunCommandLine(fromFifo, {});
  EXPECT_EQ(fromFifo.files["BMP.SCR"], fromFile.files["BMP.SCR"]);
}

}  // namespace
}  // namespace pixtrace
