// A conversion by options as a user runs it: the script against the
// dialog's, the summary against the script, and the old script kept when a
// conversion fails.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"
#include "support/script_raster.h"

namespace pixtrace::testing {
namespace {

// Counts the lines that begin with `start`, stepping from one line break to the next. A last line
// without a break counts too: "RECT a\nRECT b" holds 2 lines starting with "RECT ". An empty
// script gives 0.
int CountLines(const std::string& script, const std::string& start) {
  int count = 0;
  std::size_t at = 0;
  while (at < script.size()) {
    // compare() cuts the compared piece off at the end of the script, so a last line shorter than
    // `start` is simply unequal.
    if (script.compare(at, start.size(), start) == 0) ++count;
    const std::size_t end = script.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count;
}

// A disc around column 30, row 20. 17 squared is 289 and 18 squared is 324, so it reaches 17
// pixels each way: columns 13 to 47 and rows 3 to 37, clear of all four edges of the picture.
std::string Logo() {
  return MakeBitmap(
      {60, 40, 1, [](int c, int r) { return ((c - 30) * (c - 30) + (r - 20) * (r - 20)) < 300; }});
}

// 8000 x 2500 pixels: a whole-image grid would take 80 MB, more than the
// limit leaves.
std::string Large() {
  // A chequerboard of 16 by 10 fields, each 500 x 250 pixels. It has plenty to draw in each row,
  // while at one bit a pixel the rows take only 1000 bytes each, 2.5 MB together.
  return MakeBitmap({8000, 2500, 1, [](int c, int r) { return (c / 500 + r / 250) % 2; }});
}
// 64 MiB is 67,108,864 bytes, below the 80,000,000 that a grid of four bytes a pixel needs for the
// large picture. A change to either figure must keep that order, or the line-by-line cases no
// longer reach their mode.
constexpr long long kLimit = 64LL << 20;

// One conversion told in two ways. `answers` is what is typed after the picture's name and
// `options` is the same choice as arguments; the test adds the name to both, so neither holds it.
struct SameCase {
  const char* name;
  bool large;  // line-by-line mode under the address-space limit
  std::string answers;
  std::vector<std::string> options;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the struct's bytes.
void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }

class SameAsDialog : public ::testing::TestWithParam<SameCase> {};

// Runs the dialog and the command line on the same bitmap in two folders of their own, then
// compares the scripts. The dialog writes BMP.SCR; without -o the command line names its script
// after the picture, logo.scr.
TEST_P(SameAsDialog, ByteForByte) {
  const SameCase& c = GetParam();
#ifdef PIXTRACE_SANITIZED
  if (c.large) GTEST_SKIP() << "an address-space limit cannot be set under the sanitizers";
#endif
  // The limit applies to both runs, so that a large picture is converted under the same shortage
  // of memory on either side. 0 is passed for the small picture.
  const long long limit = c.large ? kLimit : 0;
  TempFolder dialog, options;
  const std::string bitmap = c.large ? Large() : Logo();
  dialog.Write("logo.bmp", bitmap);
  options.Write("logo.bmp", bitmap);
  RunOptions dialogOptions;
  dialogOptions.addressSpaceLimit = limit;
  RunResult dialogRun = RunWithPipes(dialog.path(), "logo.bmp\n" + c.answers, dialogOptions);
  ASSERT_EQ(dialogRun.exitStatus, 0);
  std::vector<std::string> arguments = c.options;
  arguments.push_back("logo.bmp");
  RunResult optionRun = RunCommand(options, arguments, limit);
  ASSERT_EQ(optionRun.exitStatus, 0) << optionRun.err;
  const std::string script = options.Read("logo.scr");
  // Two scripts that draw nothing would also be equal, so a rectangle is asked for first.
  EXPECT_NE(script.find("RECT"), std::string::npos);
  // Compared as a bool, so that a difference does not print both scripts in full.
  EXPECT_TRUE(script == dialog.Read("BMP.SCR")) << "the scripts differ";
  // The summary has to name the mode. Without this a large case could pass although the limit
  // never forced the line-by-line mode.
  EXPECT_NE(optionRun.out.find(c.large ? "line-by-line mode" : "whole-image mode"),
            std::string::npos)
      << optionRun.out;
}

// EnterEverywhere gives four empty answers and sets only --value, so it also holds the dialog's
// defaults and the options' defaults together: changing one side's default for the rest fails it.
INSTANTIATE_TEST_SUITE_P(
    E2e, SameAsDialog,
    ::testing::Values(SameCase{"Dpi600Layer16",
                               false,
                               "D600\n16\n0\n",
                               {"--dpi", "600", "--layer", "16", "--value", "0", "--no-mirror"}},
                      SameCase{"ScaleMm",
                               false,
                               "SN22\n3\n21\n1\n",
                               {"--scale", "2,3", "--unit", "mm", "--layer", "21", "--value", "1"}},
                      SameCase{"EnterEverywhere", false, "\n\n\n\n", {"--value", "0"}},
                      SameCase{"LineByLineDpi",
                               true,
                               "D300\n21\n1\n",
                               {"--dpi", "300", "--layer", "21", "--value", "1"}},
                      SameCase{"LineByLineScale",
                               true,
                               "SJ\n\n16\n0\n",
                               {"--scale", "1", "--layer", "16", "--value", "0", "--no-mirror"}}));

// The summary's figures are the script's own.
TEST(Conversion, TheSummaryCountsTheScriptsLines) {
  TempFolder folder;
  folder.Write("logo.bmp", Logo());
  RunResult result = RunCommand(
      folder, {"--scale", "2", "--layer", "21", "--value", "1", "-o", "logo.scr", "logo.bmp"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string script = folder.Read("logo.scr");
  // The expected line is built from the script's own lines, so a change in how the disc is drawn
  // does not break the test as long as the summary counts the same.
  const std::string lines = "script: " + std::to_string(CountLines(script, "RECT ")) +
                            " RECT and " + std::to_string(CountLines(script, "CIRCLE ")) +
                            " CIRCLE lines, whole-image mode\n";
  EXPECT_NE(result.out.find(lines), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("written: logo.scr (" + std::to_string(script.size()) + " bytes)\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("logo.bmp: 60 x 40 pixels, 2 colours\n"), std::string::npos);
  // At 2 mil a pixel, 60 pixels are 0.12 inch or 3.048 mm and 40 pixels are 0.08 inch or 2.032 mm.
  EXPECT_NE(result.out.find("picture size: 3.048 x 2.032 mm (0.1200 x 0.0800 inch)\n"),
            std::string::npos);
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"logo.bmp", "logo.scr"}));
}

TEST(Conversion, StandardOutputGetsTheSameScript) {
  TempFolder folder;
  folder.Write("logo.bmp", Logo());
  RunResult file = RunCommand(folder, {"-q", "logo.bmp"});
  ASSERT_EQ(file.exitStatus, 0) << file.err;
  EXPECT_EQ(file.out, "");
  // With the script on standard output the summary has to go to standard error; one summary line
  // mixed into the output would break the comparison with the file below.
  RunResult piped = RunCommand(folder, {"--output", "-", "logo.bmp"});
  ASSERT_EQ(piped.exitStatus, 0) << piped.err;
  EXPECT_TRUE(piped.out == folder.Read("logo.scr"));
  EXPECT_NE(piped.err.find("written: standard output"), std::string::npos);
}

TEST(Conversion, ALinkKeepsItsLinkAndItsFileGetsTheScript) {
  TempFolder folder;
  folder.Write("logo.bmp", Logo());
  std::filesystem::create_directory(folder / "real");
  folder.Write("real/target.scr", "old");
  // The link's relative target is resolved from the folder the link is in, so it means
  // real/target.scr whatever the working directory.
  std::filesystem::create_symlink("real/target.scr", folder / "out.scr");
  RunResult result = RunCommand(folder, {"-q", "-o", "out.scr", "logo.bmp"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "out.scr"));
  // rfind with position 0 can match only at the very start, so this asks whether the target now
  // begins as a script does.
  EXPECT_EQ(folder.Read("real/target.scr").rfind("Grid INCH;\r\n", 0), 0u);
  EXPECT_EQ(std::filesystem::directory_iterator(folder / "real")->path().filename(), "target.scr");
}

TEST(Conversion, ANewScriptHasTheUsualPermissions) {
  TempFolder folder;
  folder.Write("logo.bmp", Logo());
  folder.Write("kept.scr", "old");
  // A mode that a new file would not get under the usual umask 022, which gives 0644. Finding 0640
  // afterwards shows that the replaced file's mode was carried over.
  std::filesystem::permissions(folder / "kept.scr", std::filesystem::perms(0640));
  ASSERT_EQ(RunCommand(folder, {"-q", "-o", "kept.scr", "logo.bmp"}).exitStatus, 0);
  ASSERT_EQ(RunCommand(folder, {"-q", "-o", "new.scr", "logo.bmp"}).exitStatus, 0);
  struct stat kept {
  }, fresh{};
  ASSERT_EQ(stat((folder / "kept.scr").c_str(), &kept), 0);
  ASSERT_EQ(stat((folder / "new.scr").c_str(), &fresh), 0);
  EXPECT_EQ(kept.st_mode & 0777, 0640u);
  // umask can be read only by setting it, so the second call puts the old mask back at once. With
  // a mask of 022 the new script must have mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fresh.st_mode & 0777, 0666u & ~mask);
}

// --merge through the binary: the same cells, fewer rectangles, the rest of
// the script (preamble, contour, closing) line for line the same.
TEST(Conversion, MergeDrawsTheSamePixels) {
  TempFolder folder;
  folder.Write("logo.bmp", Logo());
  ASSERT_EQ(RunCommand(folder, {"-q", "--scale", "1", "-o", "plain.scr", "logo.bmp"}).exitStatus,
            0);
  RunResult merged =
      RunCommand(folder, {"--merge", "--scale", "1", "-o", "merged.scr", "logo.bmp"});
  ASSERT_EQ(merged.exitStatus, 0) << merged.err;
  const std::string plain = folder.Read("plain.scr"), fewer = folder.Read("merged.scr");
  // Without this, two scripts with no rectangles would pass the comparison of cells. The pitch of
  // 1 by 1 matches the --scale 1 of both runs.
  ASSERT_FALSE(RectCells(plain, 1, 1).empty());
  EXPECT_EQ(RectCells(fewer, 1, 1), RectCells(plain, 1, 1));
  EXPECT_EQ(NonRectLines(fewer), NonRectLines(plain));
  // Strictly fewer: the picture needs neighbouring rows that can share a rectangle, which the disc
  // has around its middle.
  EXPECT_LT(RectLineCount(fewer), RectLineCount(plain));
  EXPECT_NE(merged.out.find("script: " + std::to_string(RectLineCount(fewer)) + " RECT"),
            std::string::npos)
      << merged.out;
}

// One option and the line it must leave in the script. `summaryLine` is for options whose effect
// shows in the summary as well.
struct OptionCase {
  const char* name;
  std::vector<std::string> options;
  std::string scriptLine;   // a line the script holds
  std::string summaryLine;  // a line the summary holds ("" for none)
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class EveryOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(EveryOption, ReachesTheScript) {
  const OptionCase& c = GetParam();
  TempFolder folder;
  // Row r has its 19 - r cells right of the diagonal set, so ten rows hold 190 - 45 = 145 of the
  // 200 pixels. Value 0 is white and value 1 black, which the cases that pick a value by colour
  // rely on.
  folder.Write(
      "logo.bmp",
      MakeBitmap({20, 10, 1, [](int col, int row) { return col > row; }, {0xFFFFFF, 0x000000}}));
  std::vector<std::string> arguments = c.options;
  arguments.push_back("logo.bmp");
  RunResult result = RunCommand(folder, arguments);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // The line's end is part of the match but its start is not, so the expected text may be the tail
  // of a longer line. The summary is searched in the same way below.
  EXPECT_NE(folder.Read("logo.scr").find(c.scriptLine + "\r\n"), std::string::npos)
      << folder.Read("logo.scr").substr(0, 300);
  if (!c.summaryLine.empty()) {
    EXPECT_NE(result.out.find(c.summaryLine + "\n"), std::string::npos) << result.out;
  }
}

// The figures follow from the picture. Its drawn cells span 19 columns and 10 rows, and 145 of 190
// is the 76.3 % covered. 92 cells have all eight neighbours drawn, which leaves 53 contour cells
// for the circles, and each of the ten rows is one run of its own length, so merging still gives
// 10 rectangles.
INSTANTIATE_TEST_SUITE_P(
    E2e, EveryOption,
    ::testing::Values(
        OptionCase{"Defaults",
                   {},
                   "Grid      0.001667 ON;",
                   "drawn: threshold 50 % (128): 145 of 200 pixels drawn"},
        OptionCase{"Dpi", {"--dpi", "300"}, "Grid      0.003333 ON;", ""},
        OptionCase{"Scale",
                   {"--scale", "2,3"},
                   "Grid Mil ;",
                   "picture size: 1.016 x 0.762 mm (0.0400 x 0.0300 inch)"},
        OptionCase{"Unit",
                   {"--scale", "0.5", "--unit", "mm"},
                   "Grid MM  ;",
                   "picture size: 10.000 x 5.000 mm (0.3937 x 0.1969 inch)"},
        OptionCase{"Layer",
                   {"--layer", "21"},
                   "CHANGE LAYER  21 ;",
                   "layer 21: thinnest stroke 0.042 mm, narrowest gap none, 76.3 % of the "
                   "drawing covered"},
        OptionCase{"ValueHex",
                   {"--value", "0"},
                   "SET UNDO_LOG OFF;",
                   "value drawn: $0 (0), colour #FFFFFF, as given"},
        OptionCase{
            "ValueWhite",
            {"--value", "white"},
            "SET UNDO_LOG OFF;",
            "value drawn: $0 (0), colour #FFFFFF, the colour table's nearest colour to white"},
        OptionCase{
            "ValueColour",
            {"--value=#202020"},
            "SET UNDO_LOG OFF;",
            "value drawn: $1 (1), colour #000000, the colour table's nearest colour to #202020"},
        OptionCase{"Merge",
                   {"--merge", "--scale", "1"},
                   "WINDOW FIT;",
                   "script: 10 RECT and 53 CIRCLE lines, whole-image mode"}));

// `arrange` spoils the folder after the test has put a good logo.bmp and an old out.scr in it.
// `message` is the whole of standard error, not a part of it.
struct FailureCase {
  const char* name;
  std::function<void(const TempFolder&)> arrange;
  std::string output;  // the -o argument
  std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedConversion : public ::testing::TestWithParam<FailureCase> {};

// Exit status 1, the message on standard error, the old file as it was, no
// temporary file left.
TEST_P(FailedConversion, LeavesTheOldFile) {
  const FailureCase& c = GetParam();
  TempFolder folder;
  folder.Write("logo.bmp", Logo());
  folder.Write("out.scr", "old script");
  c.arrange(folder);
  // Taken after `arrange`, so that the links and folders it makes count as there before and only
  // what the run itself leaves shows up as a difference.
  const std::vector<std::string> before = FolderContents(folder);
  RunResult result = RunCommand(folder, {"-o", c.output, "logo.bmp"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.message);
  // Where -o names another file, out.scr is a bystander that must stay untouched all the same.
  EXPECT_EQ(folder.Read("out.scr"), "old script");
  EXPECT_EQ(FolderContents(folder), before);
}

// For BitmapCutShort, the headers and two colours take 62 bytes and a row of 60 one-bit pixels is
// padded to 8. The 138 bytes left hold 17 whole rows and 2 bytes, so the file ends in row 18.
INSTANTIATE_TEST_SUITE_P(
    E2e, FailedConversion,
    ::testing::Values(
        FailureCase{"BitmapIsAFolder",
                    [](const TempFolder& f) {
                      // The bitmap has to go first, as a folder cannot be made under a name that a
                      // file holds.
                      std::filesystem::remove(f / "logo.bmp");
                      std::filesystem::create_directory(f / "logo.bmp");
                    },
                    "out.scr", "pixtrace: logo.bmp: cannot open: Is a directory\n"},
        FailureCase{"BitmapCutShort",
                    [](const TempFolder& f) { f.Write("logo.bmp", Logo().substr(0, 200)); },
                    "out.scr", "pixtrace: logo.bmp: the file ends inside row 18 of 40\n"},
        // The information header's size (36) is the file's own: nothing
        // beyond the 36 bytes is read for the colour table, and the rows
        // of 4 bytes that the width gives are not there.
        FailureCase{"HeaderAsLongAsTheFile",
                    [](const TempFolder& f) {
                      // The length is given because the literal contains zero bytes; without it
                      // the string would end at the first of them.
                      f.Write("logo.bmp",
                              std::string("BM\x24\0\0\0\0\0\0\0\x24\0\0\0\x24\0\0\0"
                                          "\x02\0\0\0\x02\0\0\0\x01\0\x08\0\0\0\0\0\0\0",
                                          36));
                    },
                    "out.scr", "pixtrace: logo.bmp: the file ends inside row 1 of 2\n"},
        FailureCase{"NotAPicture",
                    [](const TempFolder& f) { f.Write("logo.bmp", "a list of parts\n"); },
                    "out.scr",
                    "pixtrace: logo.bmp: not a picture that is read here (BMP, PNG, JPEG, "
                    "PBM/PGM/PPM or SVG, by their content)\n"},
        FailureCase{"FullDiskThroughALink",
                    [](const TempFolder& f) {
                      // Linux answers each write to /dev/full with "no space left", so a full disk
                      // is met without filling one.
                      std::filesystem::create_symlink("/dev/full", f / "full.scr");
                    },
                    "full.scr", "pixtrace: full.scr: cannot write: No space left on device\n"},
        FailureCase{"FolderMissing", [](const TempFolder&) {}, "gone/out.scr",
                    "pixtrace: gone/out.scr: cannot create: No such file or directory\n"}));

// A file size limit (ulimit -f) smaller than the script: the write fails
// and the run ends as for a full disk, the old script kept.
TEST(Conversion, AFileSizeLimitLeavesTheOldFileAndNoTemporary) {
  TempFolder folder;
  folder.Write("logo.bmp", Logo());
  folder.Write("out.scr", "old script");
  RunOptions options;
  options.arguments = {"-q", "-o", "out.scr", "logo.bmp"};
  options.fileSizeLimit = 64;
  RunResult result = RunWithPipes(folder.path(), "", options);
  // Going over the limit raises SIGXFSZ, which by default ends the process. No signal together
  // with status 1 shows that the program got the failed write as an error and reported it itself.
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "pixtrace: out.scr: cannot write: File too large\n");
  EXPECT_EQ(folder.Read("out.scr"), "old script");
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"logo.bmp", "out.scr"}));
}

// 60 pixels of 20000 mic: 1.2 m, wider than the script's six places before
// the point. The run fails like any other and keeps the old file.
TEST(Conversion, CoordinatesTooLargeForTheScriptFail) {
  TempFolder folder;
  folder.Write("logo.bmp", Logo());
  folder.Write("out.scr", "old script");
  RunResult result =
      RunCommand(folder, {"--scale", "20000", "--unit", "mic", "-o", "out.scr", "logo.bmp"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "pixtrace: out.scr: the drawing's coordinates are too large for the script's number "
            "fields: use a smaller --scale or a higher --dpi\n");
  EXPECT_EQ(folder.Read("out.scr"), "old script");
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"logo.bmp", "out.scr"}));
}

// A pixel below the script's millionth of an inch: every coordinate would
// round to a few values, so nothing is written.
TEST(Conversion, PixelsSmallerThanTheScriptsResolutionFail) {
  TempFolder folder;
  folder.Write("logo.bmp", Logo());
  folder.Write("out.scr", "old script");
  // The pixel is 1e-9 inch, a thousandth of the script's smallest step, so the picture's 60
  // columns span only 0.00000006 inch. The message's limit of 1000000 dpi is the resolution where
  // one pixel is exactly one step.
  RunResult result = RunCommand(folder, {"--dpi", "1e9", "-o", "out.scr", "logo.bmp"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "pixtrace: out.scr: a pixel of 1e-09 inch is smaller than the script's resolution "
            "(0.000001 inch), so neighbouring pixels would get the same coordinates: give a --dpi "
            "of at most 1000000, or the same size in a smaller unit (--scale 2.54e-05 --unit "
            "mic)\n");
  EXPECT_EQ(folder.Read("out.scr"), "old script");
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"logo.bmp", "out.scr"}));
}

// An interrupted conversion: the bitmap is a FIFO that stops in the middle
// of the pixel rows, and the program is ended by a signal while it waits.
// SIGKILL cannot be caught: nothing is left because the new script has no
// name until it is complete, on a disk (ext4) as in memory (tmpfs).
struct InterruptCase {
  // The signal that is sent and also the one the program must be seen to die of.
  int signalNumber;
  const char* base;  // the folder's file system
};

class InterruptedConversion : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptedConversion, LeavesTheOldFileAndNoTemporary) {
  const int signalNumber = GetParam().signalNumber;
  TempFolder folder(GetParam().base);
  folder.Write("out.scr", "old script");
  // The FIFO takes the bitmap's name, so the program opens it like any picture and then blocks in
  // the middle of reading it.
  ASSERT_EQ(mkfifo((folder / "logo.bmp").c_str(), 0600), 0);
  // Read and write ends held here, so the pipe never ends: the program
  // waits for the rest of the rows.
  const int fifo = open((folder / "logo.bmp").c_str(), O_RDWR);
  ASSERT_GE(fifo, 0);
  const std::string bitmap = Logo();
  // The probe and the byte-wise open read the same bytes, held once.
  const std::string sent = bitmap.substr(0, bitmap.size() / 2);
  // Half of the 382 bytes is 191, which ends in the 17th of the 40 rows. So little fits into the
  // pipe's buffer, and the write returns although nobody reads yet.
  ASSERT_EQ(write(fifo, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));

  const pid_t pid = fork();
  if (pid == 0) {
    // The signal's default action, whatever the test runner set.
    signal(signalNumber, SIG_DFL);
    // The arguments are names relative to the folder. The child leaves by _exit so that it does
    // not run the test program's own exit handlers or flush its copied buffers.
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(ProgramPath().c_str(), ProgramPath().c_str(), "-o", "out.scr", "logo.bmp",
          static_cast<char*>(nullptr));
    // Reached only when execl fails. The status then is an ordinary exit, which the check for a
    // signal below rejects.
    _exit(127);
  }
  // Wait for the new script, an unnamed file: the program is in its rows.
  bool started = false;
  // Waits for up to 500 rounds of 10 ms, about five seconds. Signalling earlier could end the
  // program before it has a new script, and the test would show nothing.
  for (int i = 0; i < 500 && !started; ++i) {
    started = HoldsUnnamedFileIn(pid, folder);
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // An expectation, not an assertion: returning here would leave the child running and the FIFO
  // open.
  EXPECT_TRUE(started);
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"logo.bmp", "out.scr"}));
  kill(pid, signalNumber);
  int status = 0;
  // Collects the child before the folder is looked at again, so nothing can still be changing in
  // it.
  waitpid(pid, &status, 0);
  close(fifo);
  // A program that caught the signal and exited with a status of its own fails here. WTERMSIG has
  // a meaning only once WIFSIGNALED holds, hence the order.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
  EXPECT_EQ(folder.Read("out.scr"), "old script");
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"logo.bmp", "out.scr"}));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, InterruptedConversion,
    ::testing::Values(InterruptCase{SIGTERM, "/tmp"}, InterruptCase{SIGINT, "/tmp"},
                      InterruptCase{SIGHUP, "/tmp"}, InterruptCase{SIGQUIT, "/tmp"},
                      InterruptCase{SIGPIPE, "/tmp"}, InterruptCase{SIGALRM, "/tmp"},
                      InterruptCase{SIGUSR1, "/tmp"}, InterruptCase{SIGUSR2, "/tmp"},
                      InterruptCase{SIGVTALRM, "/tmp"}, InterruptCase{SIGPROF, "/tmp"},
                      InterruptCase{SIGXCPU, "/tmp"}, InterruptCase{SIGKILL, "/tmp"},
                      InterruptCase{SIGKILL, "/dev/shm"}),
    [](const ::testing::TestParamInfo<InterruptCase>& info) {
      // Gives the name without its SIG, such as TERM. Test names in a suite must differ, and
      // SIGKILL is there for both file systems, so the second becomes KILLOnTmpfs.
      const std::string name = sigabbrev_np(info.param.signalNumber);
      return std::string(info.param.base) == "/tmp" ? name : name + "OnTmpfs";
    });

}  // namespace
}  // namespace pixtrace::testing
