#include "session/run_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <string>

#include "model/pixel_masks.h"
#include "os/platform-fake.h"
#include "session/run_state.h"
#include "support/bmp_writer.h"
#include "support/terminal_transcript.h"

namespace pixtrace {
namespace {

// --- the screen as a stream shows it ---------------------------------------

const std::string kBanner =
    "PIXTRACE.EXE erzeugt aus einer BMP-Datei eine EAGLE-Scriptdatei,\n"
    "die als Hintergrundbild in EAGLE eingelesen werden kann.\n"
    "\n"
    "PIXTRACE.EXE generated an EAGLE-Script file from a BMP file,\n"
    "you can feed in this BMP.SCR file as a background picture.\n"
    "\n"
    "Version 1.2R  PIXTRACE for Linux, free to use\n"
    "Lesen Sie LIESMICH.TXT / please read README.TXT\n";

const std::string kPrompt = "\nPfad\\Dateiname der BMP-Datei :\npath\\filename of BMP-File    :";

// The answers after the path: scale factors with the unit kept, both scales
// 1, layer 16, filter 0.
const std::string kScaleAnswers = "SJ\n\n16\n0\n";

// The dialog for a 2-colour picture of 100 x 100 answered with kScaleAnswers.
std::string Dialog(const std::string& path, const std::string& unit) {
  return path +
         "\n"
         "ist eine 2 Farben Bitmap / is a 2  color bitmap.\n"
         "X = 100 : Y = 100  Pixel.\n"
         "\n"
         "DPI oder Skalierungsfaktor / DPI OR scale factor [D]/S =S\n"
         "Defaultwert [" +
         unit + "] f\x81r Grid benutzen / use [" + unit +
         "] as default for grid [J]/N J\n"
         "Skalierungsfaktor X       / scale factor X = \n"
         "Skalierungsfaktor Y = X?  / scale factor Y = X? [ENTER] =\n"
         "X= 1          Y= 1 \n"
         "\n"
         "EAGLE-Ziel-Layer? / EAGLE destination layer? =16\n"
         "\n"
         "Bei 2 Farben darf der FIlterwert zwischen $0 (schwarz) und $1 (weiss) sein.\n"
         "With 2 colors filter values from $0 (black) or $1 (white) possible.\n"
         "\n"
         "Wert (hex) f\x81r Farbfilter / value (hex) for color filter =$0\n"
         "\n";
}

const std::string kWholeImageLines =
    "Bitte etwas Geduld, ich bin besch\x84"
    "ftigt! / Please be patient, I'm busy\n"
    "Ich ermittle Konturen! / Detecting contours (see Layer 199)\n";

const std::string kLineByLineNotices =
    "Der freie DOS-Speicherplatz reicht NICHT f\x81"
    "r ein zweidimensionales Array!\n"
    "Not enough DOS-Memory for a 2-dim. array!\n"
    "Ich mach's zeilenweise, ohne Kontur-Layer (199)\n"
    "I'll do it line by line without contour layer (199)\n";

// The row counter of 100 rows: each number from column 10 on, over the one
// before.
std::string RowCounter() {
  std::string counter =
      "Y= 100   "
      " 1 ";
  for (int r = 2; r <= 100; ++r) counter += "\rY= 100    " + std::to_string(r) + " ";
  return counter;
}

// The colour report of a 2-colour picture with filter 0, given the cells of
// the values 0 and 1.
std::string Report(const std::string& cell0, const std::string& cell1) {
  std::string empty;
  for (int v = 2; v <= 15; ++v) empty += "   .";
  return "\n"
         "Es wurde die Farbe $0 ausgefiltert / color $0 has been filtered.\n"
         " $       0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F\n"
         "0    -" +
         cell0 + cell1 + empty +
         "\n"
         "Benutzte Farben / used colors =   2.     *1~*10 ~*100 ~*1000 ~*10000\n"
         "Multiplizieren Sie die Zahlen der Farbe entsprechend.\n"
         "Multiply the numbers by the factor shown in the same color.\n"
         "Starten Sie EAGLE und lesen Sie das Script BMP.SCR ein.\n"
         "Start Eagle and read the BMP.SCR file with SCRIPT-Command.\n";
}

// The road's counts: the 100 block pixels and the 28 fill slots of each of
// the 100 rows are 0 (2900, shown 290), the other 9900 pixels 1 (990).
const std::string kRoadReport = Report(" 290", " 990");

// --- the road's picture and script -----------------------------------------

// 1 bit, 100 x 100, a 62-byte header, 16 bytes per stored row: a 10 x 10
// block of value 0 in stored rows 10..19 (grid rows 11..20), columns 5..14;
// everything else 1.
std::string RoadBitmap() {
  return testing::MakeBitmap(
      {100, 100, 1, [](int c, int r) { return c >= 5 && c <= 14 && r >= 10 && r <= 19 ? 0 : 1; }});
}

std::string Field(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%13.6f", value);
  return text;
}

std::string Preamble(const std::string& unit) {
  return "Grid " + unit +
         ";\r\n"
         "Grid      1.000000 ON;\r\n"
         "CHANGE WIDTH      0.250000;\r\n"
         "SET WIRE_STYLE 2;\r\n"
         "CHANGE LAYER  16 ;\r\n"
         "SET FILL_LAYER  16 10;\r\n"
         "SET UNDO_LOG OFF;\r\n";
}

std::string BlockRect(int row, bool wholeImage) {
  if (wholeImage) {
    return "RECT (" + Field(4.5) + " " + Field(row - 0.5) + ") (" + Field(14.5) + "  " +
           Field(row + 0.5) + ");\r\n";
  }
  return "RECT (" + Field(4.5) + Field(row - 0.5) + ")(" + Field(14.5) + Field(row + 0.5) +
         ");\r\n";
}

std::string RoadScript(bool wholeImage, const std::string& unit = "Mil ") {
  std::string script = Preamble(unit);
  for (int row = 11; row <= 20; ++row) script += BlockRect(row, wholeImage);
  if (wholeImage) {
    script += "WINDOW FIT;\r\n";
    script += "LAYER 199 Contour;\r\nDISPLAY NONE 199;\r\nCHANGE LAYER 199;\r\nCHANGE WIDTH 0;\r\n";
    // The block's rim, column by column.
    for (int c = 5; c <= 14; ++c) {
      for (int r = 11; r <= 20; ++r) {
        if (c == 5 || c == 14 || r == 11 || r == 20) {
          script += "CIRCLE (" + Field(c) + " " + Field(r) + ") (" + Field(c) + " " +
                    Field(r + 0.5) + ");\r\n";
        }
      }
    }
  }
  return script + "SET UNDO_LOG ON;\r\nWINDOW FIT;\r\n";
}

// --- running the program ---------------------------------------------------

double TotalSlept(const FakePlatform& fake) {
  return std::accumulate(fake.sleeps.begin(), fake.sleeps.end(), 0.0);
}

int CountOf(const std::string& haystack, const std::string& needle) {
  int count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// From the n-th open of an input file on (1-based), `change` runs once: a
// fault that lasts for the first attempt only.
void FromOpen(FakePlatform& fake, int n, std::function<void()> change) {
  auto opens = std::make_shared<int>(0);
  fake.onOpenInput = [opens, n, change](const std::string&) {
    if (++*opens == n) change();
  };
}

// --- start-up ---------------------------------------------------------------

TEST(StartUp, RunStateBeginsWithTheStartValues) {
  FakePlatform fake;
  RunState state(fake);
  EXPECT_EQ(state.settings.layer, 198);
  EXPECT_EQ(state.settings.scaleX, 1.0f);
  EXPECT_EQ(state.settings.scaleY, 1.0f);
  EXPECT_EQ(state.settings.colorFilter, 0);
  EXPECT_EQ(state.geometry.width, 0);
  EXPECT_EQ(state.geometry.height, 0);
  const std::array<std::string, 5> units = {"Mil ", "MIC ", "MM  ", "MIL ", "INCH"};
  EXPECT_EQ(state.unitNames.entry, units);
  EXPECT_EQ(state.unitNames.gridUnit(), "Mil ");
  for (int v = 0; v < ColorCounts::kEntries; ++v) EXPECT_EQ(state.colorCounts.count[v], 0.0f);
  EXPECT_FALSE(state.markGrid.exists());
  EXPECT_FALSE(state.bitmapFile.isOpen());
  EXPECT_FALSE(state.scriptFile.isOpen());
  for (int depth : {1, 4, 8}) EXPECT_NE(FindStoredSlotList(depth), nullptr) << depth;
  for (int depth : {2, 3, 5, 6, 7}) EXPECT_EQ(FindStoredSlotList(depth), nullptr) << depth;
}

// --- the grid estimate ------------------------------------------------------

struct EstimateCase {
  int32_t rowPixels;
  int32_t height;
  int64_t estimate;
};

class Estimates : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(Estimates, AddOnePercentInSinglePrecisionAndRoundToEven) {
  const EstimateCase& c = GetParam();
  EXPECT_EQ(GridEstimate(c.rowPixels, c.height), c.estimate);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, Estimates,
    ::testing::Values(EstimateCase{128, 100, 52637},  // 129 x 101 x 4 x 1.01 = 52637.16
                      EstimateCase{0, 0, 4},          // 4.04
                      EstimateCase{7, 0, 32},         // 32.32
                      // 50 cells: 200 x 1.0099999904632568 = 201.99999809
                      EstimateCase{49, 0, 202},
                      // Ties go to the even neighbour: 2048 x 256 x 4 x 1.01 in single
                      // precision is 2118123.5 exactly, 6144 x 256 x 4 x 1.01 is 6354370.5.
                      EstimateCase{2047, 255, 2118124}, EstimateCase{6143, 255, 6354370},
                      // Beyond 32 bits: 65536 x 32768 x 4 = 2^33, judged by its real size.
                      EstimateCase{65535, 32767, 8675833856},
                      EstimateCase{2147483647, 0, 8675833856},
                      // A negative row length from a broken header stays negative.
                      EstimateCase{-2, 5, -24}));

// --- the pause ---------------------------------------------------------------

// A fake whose clock reading is a view of the time slept.
class ClockPlatform : public FakePlatform {
 public:
  std::function<double(double)> view = [](double seconds) { return seconds; };
  int reads = 0;
  double SecondsSinceMidnight() override {
    ++reads;
    return view(clock);
  }
};

void Pause(ClockPlatform& fake) {
  RunState state(fake);
  PauseAfterBanner(state);
}

TEST(Pause, WaitsThreeSecondsInShortSleeps) {
  ClockPlatform fake;
  fake.clock = 100;
  Pause(fake);
  EXPECT_GE(fake.clock, 103.0);
  EXPECT_LE(fake.clock, 103.1);
  for (double sleep : fake.sleeps) {
    EXPECT_GT(sleep, 0.0);
    EXPECT_LE(sleep, 0.1);
  }
}

TEST(Pause, ClockInHundredths) {
  ClockPlatform fake;
  fake.clock = 10.004;
  fake.view = [](double clock) { return std::floor(clock * 100) / 100; };
  Pause(fake);
  EXPECT_GE(TotalSlept(fake), 3.0);
  EXPECT_LE(TotalSlept(fake), 3.1);
}

// The banner is on the screen while the program pauses, not after.
TEST(Pause, BannerIsShownBeforeTheFirstSleep) {
  struct WatchingPlatform : FakePlatform {
    std::string shownAtFirstSleep = "(no sleep)";
    void Sleep(double seconds) override {
      if (sleeps.empty()) shownAtFirstSleep = output;
      FakePlatform::Sleep(seconds);
    }
  } fake;
  RunProgram(fake);
  EXPECT_NE(fake.shownAtFirstSleep.find("Lesen Sie LIESMICH.TXT / please read README.TXT\n"),
            std::string::npos);
}

// The clock's return to 0 counts as 86,400 seconds later: the wait that
// spans midnight still lasts one second.
TEST(Pause, WaitAcrossMidnightLastsOneSecond) {
  ClockPlatform fake;
  fake.clock = 86399.5;
  Pause(fake);
  EXPECT_GE(TotalSlept(fake), 3.0);
  EXPECT_LE(TotalSlept(fake), 3.1);
  EXPECT_NEAR(fake.clock, 2.5, 0.1);
}

// A clock set forward an hour during the first wait ends that wait; the
// next two wait their second each.
TEST(Pause, ClockJumpingForwardEndsTheWait) {
  ClockPlatform fake;
  fake.clock = 500;
  fake.view = [&fake](double clock) { return fake.sleeps.empty() ? clock : clock + 3600; };
  Pause(fake);
  EXPECT_NEAR(TotalSlept(fake), 2.1, 0.05);
}

// A clock set back (not through midnight) reads as almost a day later.
TEST(Pause, ClockJumpingBackEndsTheWait) {
  ClockPlatform fake;
  fake.clock = 500;
  fake.view = [&fake](double clock) { return fake.sleeps.empty() ? clock : clock - 60; };
  Pause(fake);
  EXPECT_NEAR(TotalSlept(fake), 2.1, 0.05);
}

// A clock that never moves must not hold the program forever.
TEST(Pause, FrozenClockStillEnds) {
  ClockPlatform fake;
  fake.view = [](double) { return 42.0; };
  Pause(fake);
  EXPECT_GT(TotalSlept(fake), 3.0);
  EXPECT_LE(TotalSlept(fake), 6.5);
}

// --- whole runs --------------------------------------------------------------

struct RunResult {
  int status;
  std::string out;
};

RunResult RunWith(FakePlatform& fake, const std::string& answers) {
  fake.Type(answers);
  const int status = RunProgram(fake);
  return {status, fake.output};
}

TEST(Road, WholeImageScreenAndScriptAreByteExact) {
  FakePlatform fake;
  fake.files["pic.bmp"] = RoadBitmap();
  RunResult result = RunWith(fake, "pic.bmp\n" + kScaleAnswers);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBanner + kPrompt + "pic.bmp\n" + Dialog("pic.bmp", "Mil ") +
                            kWholeImageLines + kRoadReport);
  EXPECT_EQ(fake.files["BMP.SCR"], RoadScript(true));
  EXPECT_EQ(fake.diagnostics, "");
  EXPECT_GE(TotalSlept(fake), 3.0);
  EXPECT_LE(TotalSlept(fake), 3.1);
  EXPECT_EQ(fake.files["pic.bmp"], RoadBitmap());
}

// The road's estimate is 52637 bytes: whole-image mode only when it stays
// below the free memory.
struct ModeCase {
  double freeMemory;
  bool wholeImage;
};

class Modes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Modes, FollowTheEstimateAgainstTheFreeMemory) {
  const ModeCase& c = GetParam();
  FakePlatform fake;
  fake.freeMemory = c.freeMemory;
  fake.files["pic.bmp"] = RoadBitmap();
  RunResult result = RunWith(fake, "pic.bmp\n" + kScaleAnswers);
  EXPECT_EQ(result.status, 0);
  const std::string pixelPhase =
      c.wholeImage ? kWholeImageLines : kLineByLineNotices + RowCounter();
  EXPECT_EQ(result.out,
            kBanner + kPrompt + "pic.bmp\n" + Dialog("pic.bmp", "Mil ") + pixelPhase + kRoadReport);
  EXPECT_EQ(fake.files["BMP.SCR"], RoadScript(c.wholeImage));
  EXPECT_EQ(fake.diagnostics, "");
}

INSTANTIATE_TEST_SUITE_P(Road, Modes,
                         ::testing::Values(ModeCase{52636, false},
                                           ModeCase{52637, false},  // equal: line by line
                                           ModeCase{52638, true}, ModeCase{0, false},
                                           ModeCase{1e12, true}));

// --- the file prompt's errors and the ends of the run ------------------------

struct PromptCase {
  const char* name;
  std::function<void(FakePlatform&)> setUp;
  std::string answer;  // the line typed at the file prompt
  std::string shown;   // what follows its echo
  bool backToPrompt;
};

class PromptErrors : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptErrors, ShowTheMessageAndGoOnAsTheyShould) {
  const PromptCase& c = GetParam();
  FakePlatform fake;
  c.setUp(fake);
  const auto filesBefore = fake.files;
  RunResult result = RunWith(fake, c.answer + "\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            kBanner + kPrompt + c.answer + "\n" + c.shown + (c.backToPrompt ? kPrompt : ""));
  EXPECT_EQ(fake.diagnostics, c.backToPrompt ? "end of input\n" : "");
  // Nothing is created, emptied or changed; no script is begun.
  EXPECT_EQ(fake.files, filesBefore);
  EXPECT_TRUE(fake.openedForOutput.empty());
}

std::string HeightZeroBitmap() {
  std::string bitmap = testing::MakeBitmap({8, 1, 1, [](int, int) { return 1; }});
  for (int i = 22; i < 26; ++i) bitmap[static_cast<std::size_t>(i)] = 0;
  return bitmap;
}

INSTANTIATE_TEST_SUITE_P(
    Run, PromptErrors,
    ::testing::Values(
        PromptCase{"EnterAlone", [](FakePlatform&) {}, "", "\nBad file number \n\n", true},
        PromptCase{"MissingFile", [](FakePlatform&) {}, "missing.bmp",
                   "\nFile not found missing.bmp\n\n", true},
        PromptCase{"MissingFolder", [](FakePlatform&) {}, "nodir/x.bmp",
                   "\nPath not Found nodir/x.bmp\n\n", true},
        PromptCase{"NoAccess",
                   [](FakePlatform& f) { f.openErrors["adir"] = ErrorNumber::pathFileAccessError; },
                   "adir", "\nPath/file access error adir\n\n", true},
        PromptCase{
            "Locked",
            [](FakePlatform& f) { f.openErrors["locked.bmp"] = ErrorNumber::diskWriteProtected; },
            "locked.bmp", "\nDisk write protected or file already open\n locked.bmp\n", true},
        PromptCase{"EmptyFile", [](FakePlatform& f) { f.files["empty.bmp"] = ""; }, "empty.bmp",
                   "\nInput past end\n", false},
        PromptCase{"EndOfFileMark",
                   [](FakePlatform& f) {
                     f.files["eof.bmp"] = std::string(
                         "\x1a"
                         "BM");
                   },
                   "eof.bmp", "\nInput past end\n", false},
        PromptCase{"EndsInsideTheHeader",
                   [](FakePlatform& f) { f.files["short.bmp"] = std::string("BM\x10\0", 4); },
                   "short.bmp", "\nIllegal function call ***\n", false},
        PromptCase{"HeightZero", [](FakePlatform& f) { f.files["flat.bmp"] = HeightZeroBitmap(); },
                   "flat.bmp", "\nDivision by zero\n", false},
        PromptCase{"NotABitmap", [](FakePlatform& f) { f.files["text.bmp"] = "bm hello"; },
                   "text.bmp", "\"text.bmp\" ist keine BMP Datei.\n\"text.bmp\" is not a Bitmap.\n",
                   false}),
    [](const auto& test) { return std::string(test.param.name); });

// The file is there for the probe and gone for the byte-wise open: it is
// not created again, and the user may name another.
TEST(Run, BitmapVanishingAfterTheProbeIsNotFound) {
  FakePlatform fake;
  fake.files["gone.bmp"] = "BM";
  int opens = 0;
  fake.onOpenInput = [&fake, &opens](const std::string& path) {
    if (++opens == 2) fake.files.erase(path);
  };
  RunResult result = RunWith(fake, "gone.bmp\n");
  EXPECT_EQ(result.out, kBanner + kPrompt + "gone.bmp\n\nFile not found gone.bmp\n\n" + kPrompt);
  EXPECT_EQ(fake.files.count("gone.bmp"), 0u);
  EXPECT_TRUE(fake.openedForOutput.empty());
}

TEST(Run, InputEndingInTheDialogEndsTheRun) {
  FakePlatform fake;
  fake.files["pic.bmp"] = RoadBitmap();
  RunResult result = RunWith(fake, "pic.bmp\nS");
  EXPECT_EQ(result.status, 0);
  const std::string question = "[J]/N ";
  EXPECT_EQ(result.out.substr(result.out.size() - question.size()), question);
  EXPECT_EQ(fake.diagnostics, "end of input\n");
  EXPECT_TRUE(fake.openedForOutput.empty());
}

// "BMP.SCR" as the bitmap: opening the script is error 55 and the picture
// is not emptied.
TEST(Run, ScriptThatIsTheBitmapIsNotEmptied) {
  FakePlatform fake;
  fake.files["BMP.SCR"] = RoadBitmap();
  RunResult result = RunWith(fake, "BMP.SCR\n" + kScaleAnswers);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBanner + kPrompt + "BMP.SCR\n" + Dialog("BMP.SCR", "Mil ") +
                            "\nFile already open BMP.SCR\n\n" + kPrompt);
  EXPECT_EQ(fake.files["BMP.SCR"], RoadBitmap());
  EXPECT_EQ(fake.diagnostics, "end of input\n");
}

TEST(Run, WriteProtectedScriptHasItsOwnWording) {
  FakePlatform fake;
  fake.files["pic.bmp"] = RoadBitmap();
  fake.openErrors["BMP.SCR"] = ErrorNumber::diskWriteProtected;
  RunResult result = RunWith(fake, "pic.bmp\n" + kScaleAnswers);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBanner + kPrompt + "pic.bmp\n" + Dialog("pic.bmp", "Mil ") +
                            "\nDisk write protected or file already open\n pic.bmp\n" + kPrompt);
  EXPECT_EQ(fake.files.count("BMP.SCR"), 0u);
}

// A full disk in the middle of the rectangles: the message, the file prompt
// again, no banner and no pause; the next attempt works, and its dialog
// starts from the first one's answers (the unit "INCH" of "D").
TEST(Run, FullDiskInThePixelPhaseReturnsToThePrompt) {
  FakePlatform fake;
  // A checkerboard: about 680 KB of rectangles, more than one buffer.
  fake.files["big.bmp"] =
      testing::MakeBitmap({200, 100, 1, [](int c, int r) { return (c + r) % 2; }});
  fake.files["pic.bmp"] = RoadBitmap();
  fake.writeFailsAfter = 1000;
  FromOpen(fake, 3, [&fake] { fake.writeFailsAfter = -1; });
  RunResult result = RunWith(fake, "big.bmp\nD600\n16\n0\npic.bmp\n" + kScaleAnswers);
  EXPECT_EQ(result.status, 0);
  const std::string failure =
      "Please be patient, I'm busy\n\nDisk full big.bmp\n\n" + kPrompt + "pic.bmp\n";
  const std::size_t at = result.out.find(failure);
  ASSERT_NE(at, std::string::npos);
  const std::string second = result.out.substr(
      at + failure.size(), Dialog("pic.bmp", "INCH").size() + kWholeImageLines.size());
  EXPECT_EQ(second, Dialog("pic.bmp", "INCH") + kWholeImageLines);
  EXPECT_EQ(CountOf(result.out, "PIXTRACE.EXE erzeugt"), 1);
  EXPECT_LE(TotalSlept(fake), 3.1);
  EXPECT_EQ(fake.files["BMP.SCR"], RoadScript(true, "INCH"));
  EXPECT_EQ(fake.diagnostics, "");
}

// The script's close fails on a full disk: an error like any other write.
// The next attempt adds its counts to those of the first.
TEST(Run, FailingCloseReturnsToThePromptAndCountsGrow) {
  FakePlatform fake;
  fake.files["pic.bmp"] = RoadBitmap();
  fake.closeError = ErrorNumber::diskFull;
  FromOpen(fake, 3, [&fake] { fake.closeError = std::nullopt; });
  RunResult result = RunWith(fake, "pic.bmp\n" + kScaleAnswers + "pic.bmp\n" + kScaleAnswers);
  EXPECT_EQ(result.status, 0);
  const std::string attempt = "pic.bmp\n" + Dialog("pic.bmp", "Mil ") + kWholeImageLines;
  // Twice the road's counts: 5800 (580 in tens) and 19800 (198 in hundreds).
  EXPECT_EQ(result.out, kBanner + kPrompt + attempt + "\nDisk full pic.bmp\n\n" + kPrompt +
                            attempt + Report(" 580", " 198"));
  EXPECT_EQ(fake.files["BMP.SCR"], RoadScript(true));
  EXPECT_EQ(fake.diagnostics, "");
}

// A bitmap that ends inside its pixel rows ends the run; the lines written
// before stay in the script.
TEST(Run, BitmapEndingInThePixelRowsEndsTheRun) {
  FakePlatform fake;
  fake.files["pic.bmp"] = RoadBitmap().substr(0, 62 + 50 * 16);
  RunResult result = RunWith(fake, "pic.bmp\n" + kScaleAnswers);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBanner + kPrompt + "pic.bmp\n" + Dialog("pic.bmp", "Mil ") +
                            "Bitte etwas Geduld, ich bin besch\x84"
                            "ftigt! / Please be patient, I'm busy\n"
                            "\nIllegal function call ***\n");
  std::string lines = Preamble("Mil ");
  for (int row = 11; row <= 20; ++row) lines += BlockRect(row, true);
  EXPECT_EQ(fake.files["BMP.SCR"], lines);
  EXPECT_EQ(fake.diagnostics, "");
}

// The run asks the settings between the header's bits-per-pixel byte and
// the skip to the pixel data: a bitmap that ends before byte 29 ends the run
// without the dialog, one that ends at byte 29 or in the skip after it.
TEST(Run, SettingsComeAfterByte29AndBeforeTheSkip) {
  for (std::size_t length : {28u, 29u, 45u}) {
    SCOPED_TRACE(length);
    FakePlatform fake;
    fake.files["pic.bmp"] = RoadBitmap().substr(0, length);
    RunResult result = RunWith(fake, "pic.bmp\n" + kScaleAnswers);
    const std::string dialog = length >= 29 ? Dialog("pic.bmp", "Mil ") : "";
    EXPECT_EQ(result.out,
              kBanner + kPrompt + "pic.bmp\n" + dialog + "\nIllegal function call ***\n");
    EXPECT_EQ(fake.files.count("BMP.SCR"), 0u);
  }
}

// --- colours on a terminal ---------------------------------------------------

// The banner comes in the terminal's own colours: nothing is set before the
// file prompt's 7 on 0. The message is light red, the path light grey, and
// the attributes are reset at the end.
TEST(Colours, BannerUntouchedPromptGreyMessageRed) {
  FakePlatform fake;
  fake.outputIsTerminal = true;
  RunResult result = RunWith(fake, "\n");
  EXPECT_EQ(result.status, 0);
  const std::string prompt = "<7>" + kPrompt;
  EXPECT_EQ(
      test::DecodeTerminal(result.out),
      "<csi><csi>" + kBanner + prompt + "\n\n<12>Bad file number<7> \n\n" + kPrompt + "<reset>");
  EXPECT_EQ(fake.diagnostics, "end of input\n");
}

TEST(Colours, LineByLineNoticesInBlueAndGreen) {
  FakePlatform fake;
  fake.outputIsTerminal = true;
  fake.charset = "CP850";  // the program's own characters reach the terminal unchanged
  fake.freeMemory = 0;
  fake.files["pic.bmp"] = RoadBitmap();
  RunResult result = RunWith(fake, "pic.bmp\n" + kScaleAnswers);
  EXPECT_EQ(result.status, 0);
  const std::string notices =
      "=$0\n\n<9>Der freie DOS-Speicherplatz reicht NICHT f\x81"
      "r ein zweidimensionales Array!\n"
      "Not enough DOS-Memory for a 2-dim. array!\n"
      "<10>Ich mach's zeilenweise, ohne Kontur-Layer (199)\n"
      "I'll do it line by line without contour layer (199)\n"
      "<7>Y= 100 ";
  EXPECT_NE(test::DecodeTerminal(result.out).find(notices), std::string::npos);
  EXPECT_EQ(fake.files["BMP.SCR"], RoadScript(false));
}

}  // namespace
}  // namespace pixtrace
