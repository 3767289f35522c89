/*
 * Runs the whole program through RunCommandLine on a FakePlatform, whose in-memory files, free
 * memory and typed input replace the real machine, then inspects the files, output and diagnostics
 * left behind. The same pictures go through the dialog and through the options, and the two
 * scripts have to match. The free memory given to the fake decides between whole-image and
 * line-by-line mode, so it is set before the run. Later tests check exact texts and exit statuses,
 * and that a failed run leaves an existing output file as it was.
 */
#include "cli/conversion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "os/platform-fake.h"
#include "session/run_sequence.h"
#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

using testing::BitmapPicture;
using testing::MakeBitmap;

// Pictures of each depth, with runs of every length and rows that repeat.
std::string Picture(int bitsPerPixel) {
  const int colors = 1 << bitsPerPixel;
  return MakeBitmap({41, 29, bitsPerPixel, [colors](int col, int row) {
                       if ((row / 3) % 4 == 1) return (col / 5) % colors;  // repeated rows
                       // The divisor goes from 1 to 5 with the row, which stretches the runs. In
                       // row 9 at 1 bit, columns 0 to 5 give 27/5, 34/5, 41/5, 48/5, 55/5 and
                       // 62/5, which are the pixels 1 0 0 1 1 0.
                       return ((col * 7 + row * 3) / (1 + row % 5)) % colors;
                     }});
}

// Free memory handed to the fake: this much lets the program hold the whole picture, the 1 below
// forces it to read line by line.
constexpr double kWholeImage = 1e9;
constexpr double kLineByLine = 1;

// One set of choices in two spellings: `dialog` and `options` have to describe the same
// conversion.
struct AnswerSet {
  const char* name;
  int bitsPerPixel;
  std::string dialog;  // the answers after the path
  std::vector<std::string> options;
};

void PrintTo(const AnswerSet& c, std::ostream* os) { *os << c.name; }

// The script the dialog writes for `answers`.
std::string DialogScript(const std::string& bitmap, const std::string& answers, double memory) {
  FakePlatform fake;
  fake.files["logo.bmp"] = bitmap;
  fake.freeMemory = memory;
  fake.Type("logo.bmp\n" + answers);
  // An empty argument list starts the dialog. The typed text has to run out exactly at its end: a
  // missing answer shows up in the diagnostics, an extra one stays in the input.
  RunCommandLine(fake, {});
  EXPECT_EQ(fake.diagnostics, "") << "the dialog wanted more answers";
  EXPECT_TRUE(fake.input.empty()) << "the dialog left answers unread";
  return fake.files["BMP.SCR"];
}

// Takes the options by value because the picture's path is appended to them. Without -o the script
// is named after the picture, and the temporary file must be gone after a success.
std::string OptionScript(const std::string& bitmap, std::vector<std::string> options,
                         double memory) {
  FakePlatform fake;
  fake.files["logo.bmp"] = bitmap;
  fake.freeMemory = memory;
  options.push_back("logo.bmp");
  EXPECT_EQ(RunCommandLine(fake, options), kExitSuccess) << fake.diagnostics;
  EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf("logo.scr")), 0u);
  return fake.files["logo.scr"];
}

class SameAnswers : public ::testing::TestWithParam<AnswerSet> {};

// Flags and the dialog meet in the same rules: for the same answers the
// same script, byte for byte, in both memory modes. The dialog draws a
// bottom layer as the picture shows it: --no-mirror.
TEST_P(SameAnswers, SameScriptAsTheDialog) {
  const AnswerSet& c = GetParam();
  const std::string bitmap = Picture(c.bitsPerPixel);
  for (double memory : {kWholeImage, kLineByLine}) {
    const std::string dialog = DialogScript(bitmap, c.dialog, memory);
    // Two empty scripts would compare equal, so the dialog's script must first prove that
    // something was drawn.
    ASSERT_NE(dialog.find("RECT"), std::string::npos) << "a script without rectangles";
    EXPECT_EQ(OptionScript(bitmap, c.options, memory), dialog)
        << (memory == kWholeImage ? "whole-image mode" : "line-by-line mode");
  }
}

// In the dialog strings D starts a resolution and S a scale. After S, J keeps the unit and N picks
// one by a digit: 1 mic, 2 mm, 3 mil, 4 inch, so SN20.5 is 0.5 mm and SN40.01 is 0.01 inch. An
// empty line as the second scale repeats the first, as a single number in --scale does. Layer and
// value follow, the value in hexadecimal. Layers 16, 22 and 30 are bottom layers, hence their
// --no-mirror.
INSTANTIATE_TEST_SUITE_P(
    Table, SameAnswers,
    ::testing::Values(
        AnswerSet{"Dpi600Layer16",
                  1,
                  "D600\n16\n0\n",
                  {"--dpi", "600", "--layer", "16", "--value", "0", "--no-mirror"}},
        AnswerSet{"EnterEverywhere", 1, "\n\n\n\n", {"--value", "0"}},
        AnswerSet{
            "Dpi300Layer21Value1", 1, "D300\n21\n1\n", {"--dpi=300", "--layer=21", "--value=1"}},
        AnswerSet{"ScaleKeptUnit",
                  1,
                  "SJ2\n\n22\n1\n",
                  {"--scale", "2", "--layer", "22", "--value", "1", "--no-mirror"}},
        AnswerSet{"ScaleMm",
                  4,
                  "SN20.5\n0.25\n100\n3\n",
                  {"--scale", "0.5,0.25", "--unit", "mm", "--layer", "100", "--value", "3"}},
        AnswerSet{"ScaleInch",
                  4,
                  "SN40.01\n\n200\nc\n",
                  {"--scale", "0.01", "--unit", "inch", "--layer", "200", "--value", "C"}},
        AnswerSet{"ScaleMic",
                  8,
                  "SN125.4\n50.8\n1\n7\n",
                  {"--scale", "25.4,50.8", "--unit", "mic", "--layer", "1", "--value", "7"}},
        AnswerSet{"ScaleMil",
                  8,
                  "SN33\n\n29\n0a\n",
                  {"--scale", "3", "--unit", "MIL", "--layer", "29", "--value", "0a"}},
        AnswerSet{"Dpi1200Layer255",
                  8,
                  "D1200\n255\n1f\n",
                  {"--dpi", "1200", "--layer", "255", "--value", "1f"}},
        AnswerSet{"ValueByColour",
                  4,
                  "D254\n30\nf\n",
                  {"--dpi", "254", "--layer", "30", "--value", "white", "--no-mirror"}}));

int CountLines(const std::string& script, const std::string& start) {
  int count = 0;
  for (std::size_t at = 0; at < script.size(); at = script.find('\n', at) + 1) {
    if (script.compare(at, start.size(), start) == 0) ++count;
    // Without another newline, find gives npos, and npos + 1 wraps to 0: the loop would start
    // again from the top for ever. A script ending in a newline leaves through the loop condition.
    if (script.find('\n', at) == std::string::npos) break;
  }
  return count;
}

// The fake lives as long as one test, so files and printed text carry over from one Run to the
// next; clear a text before comparing it whole again.
class Conversion : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> arguments) { return RunCommandLine(fake, arguments); }
  FakePlatform fake;
};

TEST_F(Conversion, PrintsASummaryOfWhatItWrote) {
  // Stored rows start at the bottom, and row r is drawn from column r + 1 to 9: 9, 8, 7 and 6
  // pixels, one rectangle a row.
  fake.files["logo.bmp"] = MakeBitmap({10, 4, 1, [](int col, int row) { return col > row; }});
  ASSERT_EQ(Run({"--scale", "2", "--unit", "mm", "--layer", "21", "--value", "1", "logo.bmp"}),
            kExitSuccess);
  const std::string& script = fake.files["logo.scr"];
  EXPECT_EQ(CountLines(script, "RECT "), 4);
  // A contour cell has an undrawn or outside cell among its eight neighbours: all 9 of the bottom
  // row, all 6 of the top row, and in each row between the two leftmost and the last, so 9 + 6 + 3
  // + 3.
  EXPECT_EQ(CountLines(script, "CIRCLE "), 21);
  // Column 0 stays empty, so the drawing is 9 pixels or 18 mm wide, and 30 of its 36 cells are
  // drawn, 83.3 %. Cells are centred on multiples of the scale: column 0 begins at -0.5 x 2 = -1
  // mm and column 1 at 0.5 x 2 = 1 mm. The byte count comes from the script itself, so the summary
  // must state its real size.
  EXPECT_EQ(fake.output,
            "logo.bmp: 10 x 4 pixels, 2 colours\n"
            "value drawn: $1 (1), colour #FFFFFF, as given\n"
            "picture size: 20.000 x 8.000 mm (0.7874 x 0.3150 inch)\n"
            "drawing size: 18.000 x 8.000 mm (0.7087 x 0.3150 inch), the box around what is "
            "drawn\n"
            "origin: the picture's lower left corner at (-1.000, 1.000) mm, the drawing's at "
            "(1.000, 1.000) mm\n"
            "layer 21: thinnest stroke 2.000 mm, narrowest gap none, 83.3 % of the drawing "
            "covered\n"
            "script: 4 RECT and 21 CIRCLE lines, whole-image mode\n"
            "written: logo.scr (" +
                std::to_string(script.size()) + " bytes)\n");
  EXPECT_EQ(fake.diagnostics, "");
}

TEST_F(Conversion, QuietPrintsNothing) {
  fake.files["logo.bmp"] = MakeBitmap({10, 4, 1, [](int col, int row) { return col > row; }});
  ASSERT_EQ(Run({"-q", "--scale", "1", "--layer", "21", "logo.bmp"}), kExitSuccess);
  EXPECT_EQ(fake.output, "");
  EXPECT_NE(fake.files["logo.scr"].find("RECT"), std::string::npos);
}

// A 1-bit picture as ImageMagick writes it: white at index 0. The default
// selection, 50 % brightness, draws the black pixels, not the background.
TEST_F(Conversion, TheDefaultDrawsTheDarkPixels) {
  fake.files["logo.bmp"] =
      MakeBitmap({8, 1, 1, [](int col, int) { return col == 3 ? 1 : 0; }, {0xFFFFFF, 0x000000}});
  ASSERT_EQ(Run({"--scale", "1", "--layer", "21", "logo.bmp"}), kExitSuccess);
  EXPECT_NE(fake.output.find("drawn: threshold 50 % (128): 1 of 8 pixels drawn\n"),
            std::string::npos)
      << fake.output;
  // Column 3 is centred on x = 3 and the only row on y = 1, each reaching half a pixel to either
  // side.
  EXPECT_NE(fake.files["logo.scr"].find(
                "RECT (     2.500000      0.500000) (     3.500000       1.500000);"),
            std::string::npos);
}

TEST_F(Conversion, ColourNamesTakeTheNearestIndex) {
  // Neither colour asked for is among these four. #10FF10 differs from entry 1 by 16 in red and
  // blue, and black from entry 3 by 32 in each channel, far less than from the pure colours.
  fake.files["logo.bmp"] = MakeBitmap(
      {4, 1, 4, [](int col, int) { return col; }, {0xFF0000, 0x00FF00, 0x0000FF, 0x202020}});
  ASSERT_EQ(Run({"--value", "#10FF10", "logo.bmp"}), kExitSuccess);
  EXPECT_NE(fake.output.find("value drawn: $1 (1), colour #00FF00, the colour table's nearest "
                             "colour to #10FF10\n"),
            std::string::npos)
      << fake.output;
  ASSERT_EQ(Run({"--value", "black", "logo.bmp"}), kExitSuccess);
  EXPECT_NE(fake.output.find("value drawn: $3 (3), colour #202020"), std::string::npos);
}

TEST_F(Conversion, HintsGoToStandardErrorAndChangeNothing) {
  fake.files["logo.bmp"] = MakeBitmap({4, 2, 1, [](int, int) { return 0; }});
  ASSERT_EQ(Run({"--dpi", "600", "--layer", "1", "--value", "0", "--min-feature", "0", "--min-gap",
                 "0", "logo.bmp"}),
            kExitSuccess);
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: logo.bmp: hint: layer 1 is a copper layer: the design-rule check will flag "
            "every rectangle\n");
  fake.diagnostics.clear();
  // 4 x 2 pixels of 20 inches are 80 x 40 inches, or 2032 x 1016 mm, so the width alone passes the
  // 1600 mm limit. Layer 21 brings no copper hint.
  ASSERT_EQ(Run({"--scale", "20", "--unit", "inch", "--layer", "21", "--value", "0", "logo.bmp"}),
            kExitSuccess);
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: logo.bmp: hint: the picture (2032.0 x 1016.0 mm) is larger than the layout "
            "editor's 1600 x 1600 mm area\n");
  fake.diagnostics.clear();
  ASSERT_EQ(Run({"-q", "--dpi", "600", "--layer", "1", "--value", "0", "--min-feature", "0",
                 "--min-gap", "0", "logo.bmp"}),
            kExitSuccess);
  EXPECT_EQ(fake.diagnostics, "") << "-q silences the hints";
}

// A value that no pixel has would draw nothing: the conversion fails and
// the old script stays, as for a threshold that draws nothing; -q does not
// silence it.
TEST_F(Conversion, AValueNoPixelHasFailsAndKeepsTheOldScript) {
  fake.files["logo.bmp"] = MakeBitmap({4, 2, 1, [](int, int) { return 0; }});
  fake.files["logo.scr"] = "old script";
  // No free memory forces line-by-line reading, so both modes have to notice the empty drawing and
  // end the same way.
  for (const double memory : {1e9, 0.0}) {
    fake.freeMemory = memory;
    for (const bool quiet : {false, true}) {
      std::vector<std::string> arguments = {"--value", "1", "logo.bmp"};
      if (quiet) arguments.insert(arguments.begin(), "-q");
      EXPECT_EQ(Run(arguments), kExitFailure) << memory;
      EXPECT_EQ(fake.diagnostics,
                "pixtrace: logo.bmp: no pixel has the value $1 (1): the script would draw "
                "nothing\n")
          << memory;
      EXPECT_EQ(fake.files["logo.scr"], "old script");
      fake.diagnostics.clear();
    }
  }
}

TEST_F(Conversion, TheScriptOnStandardOutputLeavesTheSummaryToStandardError) {
  fake.files["logo.bmp"] = MakeBitmap({4, 2, 1, [](int col, int) { return col % 2; }});
  ASSERT_EQ(Run({"-o", "-", "--scale", "1", "--layer", "21", "logo.bmp"}), kExitSuccess);
  // rfind with position 0 matches only at the very start: nothing may come before the script on
  // standard output.
  EXPECT_EQ(fake.output.rfind("Grid Mil ;\r\n", 0), 0u);
  EXPECT_NE(fake.output.find("WINDOW FIT;\r\n"), std::string::npos);
  EXPECT_EQ(fake.files.count("logo.scr"), 0u);
  EXPECT_NE(fake.diagnostics.find("written: standard output ("), std::string::npos);
}

// `arrange` spoils one thing in a setup that would otherwise convert; `message` is the whole
// diagnostics text, not a part of it.
struct FailureCase {
  const char* name;
  std::function<void(FakePlatform&)> arrange;
  std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedConversion : public ::testing::TestWithParam<FailureCase> {};

// Exit status 1, the program's message naming the file at fault, and the
// old script as it was, with no temporary file beside it.
TEST_P(FailedConversion, KeepsTheOldScript) {
  const FailureCase& c = GetParam();
  FakePlatform fake;
  // No two drawn pixels of a checkerboard lie side by side, so its 30000 dark ones make a long
  // script, and a write error can strike after part of it has gone out.
  fake.files["logo.bmp"] =
      MakeBitmap({300, 200, 1, [](int col, int row) { return (col ^ row) & 1; }});
  fake.files["out.scr"] = "the old script";
  c.arrange(fake);
  EXPECT_EQ(RunCommandLine(fake, {"--scale", "1", "--layer", "21", "-o", "out.scr", "logo.bmp"}),
            kExitFailure);
  EXPECT_EQ(fake.output, "");
  EXPECT_EQ(fake.diagnostics, c.message);
  EXPECT_EQ(fake.files["out.scr"], "the old script");
  EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf("out.scr")), 0u);
}

// The row numbers follow from the BMP layout: 300 pixels at 1 bit take 38 bytes, padded to 40,
// behind 62 bytes of header and colour table. Cut to 2000 bytes, the file holds (2000 - 62) / 40 =
// 48.45 rows and ends inside row 49. Byte 28 holds the depth; with 24 there a row needs 900 bytes,
// and the 8000 present end inside row 9.
INSTANTIATE_TEST_SUITE_P(
    Table, FailedConversion,
    ::testing::Values(
        FailureCase{"MissingBitmap", [](FakePlatform& f) { f.files.erase("logo.bmp"); },
                    "pixtrace: logo.bmp: cannot open: No such file or directory\n"},
        FailureCase{"NotABitmap", [](FakePlatform& f) { f.files["logo.bmp"] = "GIF89a"; },
                    "pixtrace: logo.bmp: GIF pictures are not read; save it as PNG\n"},
        FailureCase{"DeeperThanItsRows", [](FakePlatform& f) { f.files["logo.bmp"][28] = 24; },
                    "pixtrace: logo.bmp: the file ends inside row 9 of 200\n"},
        FailureCase{"BitmapEndsEarly", [](FakePlatform& f) { f.files["logo.bmp"].resize(2000); },
                    "pixtrace: logo.bmp: the file ends inside row 49 of 200\n"},
        FailureCase{
            "UnreadableBitmap",
            [](FakePlatform& f) { f.openErrors["logo.bmp"] = ErrorNumber::pathFileAccessError; },
            "pixtrace: logo.bmp: cannot open: Permission denied\n"},
        FailureCase{"DiskFullInTheMiddle",
                    [](FakePlatform& f) {
                      f.failingOutputPath = "out.scr";
                      f.writeFailsAfter = 1000;
                    },
                    "pixtrace: out.scr: cannot write: No space left on device\n"},
        FailureCase{"DiskFullAtTheLastBlock",
                    [](FakePlatform& f) {
                      f.failingOutputPath = "out.scr";
                      f.writeFailsAfter = 0;
                    },
                    "pixtrace: out.scr: cannot write: No space left on device\n"},
        FailureCase{"CloseFails",
                    [](FakePlatform& f) { f.closeError = ErrorNumber::deviceIoError; },
                    "pixtrace: out.scr: cannot write: Input/output error\n"},
        FailureCase{
            "OutputCannotBeOpened",
            [](FakePlatform& f) { f.openErrors["out.scr"] = ErrorNumber::diskWriteProtected; },
            "pixtrace: out.scr: cannot create: Read-only file system\n"}));

// Ten pixels in a row: the last rectangle ends at 9.5 pixels, so 105263
// mic a pixel is the largest scale whose coordinates fit the six places
// before the point (999998.5); one more overflows into the "%" mark, which
// the layout editor cannot read.
class TooLargeDrawing : public ::testing::Test {
 protected:
  TooLargeDrawing() {
    fake.files["logo.bmp"] = MakeBitmap({10, 1, 1, [](int, int) { return 1; }});
    fake.files["out.scr"] = "the old script";
  }
  int Run(const std::string& scale, const std::string& output) {
    return RunCommandLine(fake, {"--scale", scale, "--unit", "mic", "--layer", "21", "--value", "1",
                                 "-o", output, "logo.bmp"});
  }
  FakePlatform fake;
};

TEST_F(TooLargeDrawing, FailsAndKeepsTheOldScript) {
  // 9.5 x 105264 = 1000008, which needs seven places before the point.
  EXPECT_EQ(Run("105264", "out.scr"), kExitFailure);
  EXPECT_EQ(fake.output, "");
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: out.scr: the drawing's coordinates are too large for the script's number "
            "fields: use a smaller --scale or a higher --dpi\n");
  EXPECT_EQ(fake.files["out.scr"], "the old script");
  EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf("out.scr")), 0u);
}

TEST_F(TooLargeDrawing, TheLargestScaleThatFitsIsWritten) {
  EXPECT_EQ(Run("105263", "out.scr"), kExitSuccess) << fake.diagnostics;
  EXPECT_NE(fake.files["out.scr"].find("(999998.500000  157894.500000);"), std::string::npos);
  EXPECT_EQ(fake.files["out.scr"].find('%'), std::string::npos);
}

// On standard output the bytes are already out: only the message and the
// status tell, and no summary claims success.
TEST_F(TooLargeDrawing, OnStandardOutputFailsWithTheMessageOnly) {
  EXPECT_EQ(Run("105264", "-"), kExitFailure);
  EXPECT_NE(fake.output.find('%'), std::string::npos);
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: standard output: the drawing's coordinates are too large for the script's "
            "number fields: use a smaller --scale or a higher --dpi\n");
}

// The dialog keeps writing what it always wrote for these answers: the same
// bytes as the options sent out, marked fields and all.
TEST_F(TooLargeDrawing, TheDialogStillWritesTheMarkedFields) {
  // The failed run is wanted for its output: standard output keeps the full script, overflowing
  // fields included, and that is the text expected of the dialog below.
  ASSERT_EQ(Run("105264", "-"), kExitFailure);
  EXPECT_NE(fake.output.find("(%1000008.000000  157896.000000);"), std::string::npos);
  EXPECT_EQ(DialogScript(fake.files["logo.bmp"], "SN1105264\n\n21\n1\n", kWholeImage), fake.output);
}

TEST(ConversionOutput, TheBitmapItselfIsNeverTheOutput) {
  FakePlatform fake;
  const std::string bitmap = MakeBitmap({4, 2, 1, [](int, int) { return 0; }});
  fake.files["logo.bmp"] = bitmap;
  // Input and output share a path, so the refusal has to come before the picture is replaced; the
  // last check compares it byte for byte.
  EXPECT_EQ(RunCommandLine(fake, {"-o", "logo.bmp", "logo.bmp"}), kExitFailure);
  EXPECT_EQ(fake.diagnostics,
            "pixtrace: logo.bmp: cannot write the script over the picture being read\n");
  EXPECT_EQ(fake.files["logo.bmp"], bitmap);
}

}  // namespace
}  // namespace pixtrace
