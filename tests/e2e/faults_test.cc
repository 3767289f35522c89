// Faults a user's machine can throw at the program: full disks, a script
// that cannot be written, the input named as the output, input that ends
// anywhere, hostile headers. Each ends with the program's own message,
// nothing lost, the input file unchanged.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "process.h"
#include "support/bmp_writer.h"
#include "transcript.h"

namespace pixtrace::testing {
namespace {

std::string Checkerboard(int size) {
  return MakeBitmap({size, size, 1, [](int c, int r) { return (c + r) % 2; }});
}

std::string Tail(const std::string& text, size_t size) {
  return text.size() < size ? text : text.substr(text.size() - size);
}

TEST(Faults, ScriptLinkedToDevFullReportsDiskFull) {
  TempFolder folder;
  folder.Write("logo.bmp", Checkerboard(64));
  ASSERT_EQ(symlink("/dev/full", (folder / "BMP.SCR").c_str()), 0);
  RunResult result = RunWithPipes(folder.path(), "logo.bmp\nSJ\n\n16\n0\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("\nDisk full logo.bmp\n\n" + kPrompt), std::string::npos);
  EXPECT_EQ(Tail(result.out, kPrompt.size()), kPrompt);
  EXPECT_EQ(result.err, "end of input\n");
  EXPECT_EQ(folder.Read("logo.bmp"), Checkerboard(64));
}

TEST(Faults, SmallFullFileSystemReportsDiskFullAndKeepsWhatFits) {
  TempFolder folder;
  std::string mountPoint = folder / "small";
  mkdir(mountPoint.c_str(), 0755);
  if (mount("none", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
  std::string bitmap = Checkerboard(200);  // about 1.3 MB of script
  folder.Write("board.bmp", bitmap);
  RunResult result = RunWithPipes(mountPoint, folder / "board.bmp\nSJ\n\n16\n0\n");
  std::string script = TempFolder::ReadFile(mountPoint + "/BMP.SCR");
  umount(mountPoint.c_str());
  EXPECT_NE(result.out.find("\nDisk full " + folder / "board.bmp\n\n" + kPrompt),
            std::string::npos);
  EXPECT_GT(script.size(), 0u);
  EXPECT_EQ(script.substr(0, kPreambleLayer16.size()), kPreambleLayer16);
  EXPECT_EQ(folder.Read("board.bmp"), bitmap);
}

TEST(Faults, ScriptThatIsAFolderIsAnAccessError) {
  TempFolder folder;
  folder.Write("logo.bmp", Checkerboard(8));
  mkdir((folder / "BMP.SCR").c_str(), 0755);
  RunResult result = RunWithPipes(folder.path(), "logo.bmp\nSJ\n\n16\n0\n");
  EXPECT_NE(result.out.find("\nPath/file access error logo.bmp\n\n" + kPrompt), std::string::npos);
}

// Root may write almost anything; a sysfs file refuses even root.
TEST(Faults, ScriptThatCannotBeWrittenIsAnAccessError) {
  TempFolder folder;
  folder.Write("logo.bmp", Checkerboard(8));
  ASSERT_EQ(symlink("/sys/kernel/notes", (folder / "BMP.SCR").c_str()), 0);
  RunResult result = RunWithPipes(folder.path(), "logo.bmp\nSJ\n\n16\n0\n");
  EXPECT_NE(result.out.find("\nPath/file access error logo.bmp\n\n" + kPrompt), std::string::npos);
}

struct SameFileCase {
  const char* name;
  const char* typed;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

class InputIsTheScript : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(InputIsTheScript, IsRefusedAndLeftUnchanged) {
  TempFolder folder;
  std::string bitmap = Checkerboard(16);
  folder.Write("BMP.SCR", bitmap);
  ASSERT_EQ(symlink("BMP.SCR", (folder / "link.bmp").c_str()), 0);
  ASSERT_EQ(link((folder / "BMP.SCR").c_str(), (folder / "hard.bmp").c_str()), 0);
  std::string typed = GetParam().typed;
  RunResult result = RunWithPipes(folder.path(), typed + "\nSJ\n\n16\n0\n");
  EXPECT_NE(result.out.find("\nFile already open " + typed + "\n\n" + kPrompt), std::string::npos);
  EXPECT_EQ(folder.Read("BMP.SCR"), bitmap);
}

INSTANTIATE_TEST_SUITE_P(E2e, InputIsTheScript,
                         ::testing::Values(SameFileCase{"Itself", "BMP.SCR"},
                                           SameFileCase{"DotSlash", "./BMP.SCR"},
                                           SameFileCase{"SymbolicLink", "link.bmp"},
                                           SameFileCase{"HardLink", "hard.bmp"}),
                         [](const auto& test) { return std::string(test.param.name); });

// Standard input may end at every question: the run ends there with exit
// status 0, "end of input" on standard error, and no script is begun.
class InputEnds : public ::testing::TestWithParam<std::string> {};

TEST_P(InputEnds, AtEveryQuestion) {
  TempFolder folder;
  folder.Write("logo.bmp", Checkerboard(8));
  RunResult result = RunWithPipes(folder.path(), GetParam());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "end of input\n");
  EXPECT_FALSE(folder.Exists("BMP.SCR"));
}

INSTANTIATE_TEST_SUITE_P(E2e, InputEnds,
                         ::testing::Values("", "logo.bmp\n", "logo.bmp\nx", "logo.bmp\nD",
                                           "logo.bmp\nD300\n", "logo.bmp\nD300\n16\n",
                                           "logo.bmp\nS", "logo.bmp\nSN", "logo.bmp\nSJ",
                                           "logo.bmp\nSJ2\n", "logo.bmp\nSJ2\n3\n"));

std::string Header(uint32_t fileSize, uint32_t offset, uint32_t width, uint32_t height, int bits) {
  std::string out = "BM";
  PutLittleEndian(out, fileSize, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, offset, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, width, 4);
  PutLittleEndian(out, height, 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, static_cast<uint32_t>(bits), 2);
  out.append(24, '\0');
  out.append(8, '\0');  // a two-entry palette: the pixels begin at 62
  return out;
}

TEST(Faults, HugeClaimedPictureInTinyFileEndsQuickly) {
  TempFolder folder;
  // 16,000 x 16,000 pixels claimed (a grid of 256 MB), a file of 64 bytes.
  folder.Write("huge.bmp", Header(62 + 2000u * 16000u, 62, 16000, 16000, 1) + "\x01\x02");
  RunResult result = RunWithPipes(folder.path(), "huge.bmp\nSJ\n\n16\n0\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.signal, 0);
  EXPECT_NE(result.out.find("\nIllegal function call ***\n"), std::string::npos);
}

TEST(Faults, ZeroWidthEndsInTheContourWithSubscriptOutOfRange) {
  TempFolder folder;
  folder.Write("zero.bmp", Header(62 + 8, 62, 0, 2, 1) + std::string(8, '\xff'));
  RunResult result = RunWithPipes(folder.path(), "zero.bmp\nSJ\n\n16\n0\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("\nSubscript out of range\n"), std::string::npos);
  // The rows were read and the preamble and WINDOW FIT; are in the script.
  EXPECT_EQ(folder.Read("BMP.SCR"), kPreambleLayer16 + "WINDOW FIT;\r\n");
}

// A bitmap that ends inside its pixel rows: the run ends with error 5, and
// the lines of the rows read before stay in the script.
TEST(Faults, BitmapEndingInsideThePixelRowsKeepsTheLinesBefore) {
  TempFolder folder;
  std::string whole = MakeBitmap({32, 10, 1, [](int c, int) { return c < 4 ? 0 : 1; }});
  // 62 header bytes, then 4 whole rows of 4 bytes and 2 bytes of the fifth.
  folder.Write("cut.bmp", whole.substr(0, 62 + 4 * 4 + 2));
  RunResult result = RunWithPipes(folder.path(), "cut.bmp\nSJ\n\n16\n0\n");
  EXPECT_EQ(result.exitStatus, 0);
  const std::string message = "\nIllegal function call ***\n";
  EXPECT_EQ(Tail(result.out, message.size()), message);
  std::string script = folder.Read("BMP.SCR");
  EXPECT_EQ(script.substr(0, kPreambleLayer16.size()), kPreambleLayer16);
  EXPECT_EQ(CountOf(script, "RECT ("), 4);
  EXPECT_EQ(CountOf(script, "WINDOW FIT;"), 0);
}

class OddDepth : public ::testing::TestWithParam<int> {};

TEST_P(OddDepth, FailsWithOverflowOnTheFirstSlot) {
  TempFolder folder;
  folder.Write("odd.bmp", Header(62 + 8, 62, 4, 2, GetParam()) + std::string(8, '\x55'));
  RunResult result = RunWithPipes(folder.path(), "odd.bmp\nSJ\n\n16\n0\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("\nOverflow\n"), std::string::npos);
  EXPECT_EQ(folder.Read("BMP.SCR"), kPreambleLayer16);
}

INSTANTIATE_TEST_SUITE_P(E2e, OddDepth, ::testing::Values(2, 3, 5, 6, 7));

}  // namespace
}  // namespace pixtrace::testing
