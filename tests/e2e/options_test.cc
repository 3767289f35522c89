// The program as a Unix command: help, version, usage errors, exit
// statuses, through pipes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"

namespace pixtrace::testing {
namespace {

// Runs the program with arguments and checks its streams, its exit status and the folder it ran
// in. Help and version must succeed with their text on standard output. Each UsageCase pairs a
// faulty command line with a fragment the error must contain, and one parameterised test runs it
// beside an existing picture and script, which shows whether a refused run touched them.
TEST(Command, HelpIsUsageOnStandardOutput) {
  TempFolder folder;
  RunResult result = RunCommand(folder, {"--help"});
  EXPECT_EQ(result.exitStatus, 0);
  // rfind with position 0 tests for a prefix: it returns 0 on a match and npos otherwise.
  EXPECT_EQ(result.out.rfind("Usage: pixtrace [OPTIONS] PICTURE...\n", 0), 0u);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(FolderContents(folder).empty());
}

TEST(Command, VersionNamesTheProgramAndItsVersion) {
  TempFolder folder;
  RunResult result = RunCommand(folder, {"--version"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out.rfind("pixtrace 1.2R\n", 0), 0u);
  EXPECT_EQ(result.err, "");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string names;  // what the line must name
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class CommandUsage : public ::testing::TestWithParam<UsageCase> {};

// Exit status 2, one line on standard error, nothing written anywhere.
TEST_P(CommandUsage, IsOneLineAndStatusTwo) {
  const UsageCase& c = GetParam();
  TempFolder folder;
  folder.Write("pic.bmp", MakeBitmap({8, 2, 1, [](int col, int) { return col % 2; }}));
  // pic.scr is the default output for pic.bmp, so a conversion that started anyway would replace
  // "old".
  folder.Write("pic.scr", "old");
  RunResult result = RunCommand(folder, c.arguments);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  // Needed before the next check: on an empty string size() - 1 wraps to npos, which is also what
  // find returns, so the two would be equal.
  ASSERT_FALSE(result.err.empty());
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  EXPECT_EQ(result.err.rfind("pixtrace: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find(c.names), std::string::npos) << result.err;
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"pic.bmp", "pic.scr"}));
  EXPECT_EQ(folder.Read("pic.scr"), "old");
}

// UnitUnknown also passes --scale, since --unit without it is an error of its own. In NegativeDpi
// the "-600" must be read as the value of --dpi, not as an option. The test does not write
// pic.BMP, yet the error expected is the one about -o, not one about opening a file.
INSTANTIATE_TEST_SUITE_P(
    E2e, CommandUsage,
    ::testing::Values(
        UsageCase{"UnknownOption", {"--bogus", "pic.bmp"}, "'--bogus'"},
        UsageCase{"LayerZero", {"--layer", "0", "pic.bmp"}, "--layer takes"},
        UsageCase{"Layer300", {"--layer", "300", "pic.bmp"}, "--layer takes"},
        UsageCase{"ValueG", {"--value", "G", "pic.bmp"}, "--value takes"},
        UsageCase{"ScaleZero", {"--scale", "0", "pic.bmp"}, "--scale takes"},
        UsageCase{"UnitUnknown", {"--scale", "1", "--unit", "cubit", "pic.bmp"}, "--unit takes"},
        UsageCase{"NegativeDpi", {"--dpi", "-600", "pic.bmp"}, "--dpi takes"},
        UsageCase{"DpiWithScale", {"--dpi", "600", "--scale", "1", "pic.bmp"}, "--dpi and --scale"},
        UsageCase{"UnitWithoutScale", {"--unit", "mm", "pic.bmp"}, "--unit"},
        UsageCase{"NoPicture", {"--quiet"}, "no PICTURE"},
        UsageCase{"OnePictureTwice", {"pic.bmp", "pic.bmp"}, "would both write the script"},
        UsageCase{"OutputOfTwoPictures",
                  {"-o", "x.scr", "pic.bmp", "pic.BMP"},
                  "-o names the script of one picture"},
        UsageCase{"MissingValue", {"pic.bmp", "--output"}, "--output needs a value"},
        UsageCase{"EmptyOutput", {"--output=", "pic.bmp"}, "--output takes"}));

}  // namespace
}  // namespace pixtrace::testing
