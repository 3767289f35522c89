/*
 * Drives the dialog on a fake platform: the answers are typed in advance, the dialog runs to its
 * end, and the collected output is compared with exact expected text, together with the settings
 * and the grid unit left behind. The parameterised suites vary one question at a time and answer
 * the others in the shortest way, then cut out the part of the screen between two known prompts.
 * The remaining tests cover whole screens, a second dialog in the same session, overflow and input
 * that ends early.
 */
#include "dialog/ask_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/run_error.h"
#include "os/platform-fake.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

// The screen of a stream: code page 850 bytes, "\n" for a line end.
const std::string kModeQuestion = "DPI oder Skalierungsfaktor / DPI OR scale factor [D]/S =";
// A new UnitNames starts with "Mil ", four characters wide. It differs in case from "MIL ", the
// name that key 3 selects, so the tests can tell a kept unit from a chosen one.
const std::string kDefaultQuestionMil =
    "Defaultwert [Mil ] f\x81r Grid benutzen / use [Mil ] as default for grid "
    "[J]/N ";
// The same question once a resolution has been given, since that path selects the inch.
const std::string kDefaultQuestionInch =
    "Defaultwert [INCH] f\x81r Grid benutzen / use [INCH] as default for grid "
    "[J]/N ";
// A line is made of the four-character name, " =" and the number with its blanks, which is why
// there are two blanks after "MIC" and one after "INCH".
const std::string kUnitList =
    "MIC  = 1 \nMM   = 2 \nMIL  = 3 \nINCH = 4 \n"
    "Welches Grid soll es denn sein? / which grid do you want? =";
const std::string kFalseUnit = "Falscher Wert eingegeben! / false value!\n";
const std::string kScaleXPrompt = "Skalierungsfaktor X       / scale factor X = ";
const std::string kScaleYPrompt = "Skalierungsfaktor Y = X?  / scale factor Y = X? [ENTER] =";
const std::string kLayerPrompt = "EAGLE-Ziel-Layer? / EAGLE destination layer? =";
// The two blanks after 198 are the number's own trailing one and the one that begins " is set.".
const std::string kLayerMessage =
    "Ung\x81ltige Layernummer / false layer number. Default layer = 198  is "
    "set.\n";
const std::string kHint16 =
    "Bei 16 Farben darf der Filterwert zwischen $0 (schwarz) und $0F (weiss) "
    "sein.\n"
    "With 16 colors filter values from $0 (black) to $0F (white) possible.\n";
const std::string kFilterPrompt = "Wert (hex) f\x81r Farbfilter / value (hex) for color filter =$";
// Ends with a single line end, because the dialog's closing line end is used up by the open
// "Default =" line and leaves no empty line.
const std::string kFilterMessage =
    "Ung\x81ltiger Wert f\x81r Farbfilter / false value for color filter.\n"
    "Default =  0 \n";

// The answers after the mode question that lead quickly to the end.
const std::string kRestAfterD = "16\n0\n";

// One run's platform and what the dialog uses; the picture is a 16-colour
// one of 100 x 50.
struct Session {
  // The keyboard is built from the console and the console from the platform, so the order of
  // these steps is fixed.
  explicit Session(bool terminalOutput = false) {
    fake.outputIsTerminal = terminalOutput;
    console = std::make_unique<Console>(fake);
    keyboard = std::make_unique<Keyboard>(fake, *console);
    geometry.width = 100;
    geometry.height = 50;
    geometry.colorCount = 16;
  }

  // Kept apart from Run for the tests that expect an exception: they need neither the flush nor
  // the check for unused answers.
  void Ask() { AskSettings(*console, *keyboard, bitmapPath, geometry, runSettings, units); }

  // Runs the dialog on `answers` and returns what it wrote.
  std::string Run(const std::string& answers) {
    // Clearing first lets a second Run on the same session return its own screen alone, while
    // settings, units and console carry on from the first.
    fake.output.clear();
    fake.Type(answers);
    Ask();
    console->Flush();
    // Unused answers mean that the dialog asked fewer questions than the case assumes, so a
    // matching screen alone would not be enough.
    EXPECT_TRUE(fake.input.empty()) << "answers left over";
    return fake.output;
  }

  const RunSettings& settings() const { return runSettings; }
  const std::string& gridUnit() const { return units.gridUnit(); }

  // Declared before the console and the keyboard, so it is destroyed after them; both were built
  // from it.
  FakePlatform fake;
  std::unique_ptr<Console> console;
  std::unique_ptr<Keyboard> keyboard;
  std::string bitmapPath = "logo.bmp";
  BitmapGeometry geometry;
  RunSettings runSettings;
  UnitNames units;
};

// The first Enter takes "D" for the mode, the second leaves the resolution empty, which gives 600.
// The layer is 16 and the filter 0.
TEST(AskSettings, ResolutionDialogByEnter) {
  Session session;
  std::string screen = session.Run("\n\n" + kRestAfterD);
  EXPECT_EQ(screen,
            "logo.bmp\n"
            "ist eine 16 Farben Bitmap / is a 16  color bitmap.\n"
            "X = 100 : Y = 50  Pixel.\n"
            "\n" +
                kModeQuestion + "D\n" +
                "DPI? =\n"
                " 600 \n"
                "\n" +
                kLayerPrompt + "16\n" + "\n" + kHint16 + "\n" + kFilterPrompt + "0\n" + "\n");
  const RunSettings& settings = session.settings();
  // Exact comparison works because the expected value is computed the same way, in double and then
  // narrowed to float.
  EXPECT_EQ(settings.scaleX, static_cast<float>(1.0 / 600));
  EXPECT_EQ(settings.scaleY, static_cast<float>(1.0 / 600));
  EXPECT_FLOAT_EQ(settings.scaleX, 0.0016666667f);
  EXPECT_EQ(session.gridUnit(), "INCH");
  EXPECT_EQ(settings.layer, 16);
  EXPECT_EQ(settings.colorFilter, 0);
  // A quarter of 1/600. Dividing a float of this size by 4 changes its exponent alone, so the
  // result equals 1/2400 rounded directly.
  EXPECT_EQ(settings.wireWidth, static_cast<float>(1.0 / 2400));
  // 7 is light grey: the bright white of the file name must not stay on after the dialog.
  EXPECT_EQ(session.console->foreground(), 7);
}

// "S", "n" and "2" are single key presses without a line end, while the scales, the layer and the
// filter are lines. Enter for Y takes over the 0.5 of X.
TEST(AskSettings, ScaleDialogWithUnitChoice) {
  Session session;
  std::string screen = session.Run(
      "Sn2"
      "0.5\n\n"
      "16\nff\n");
  EXPECT_EQ(screen,
            "logo.bmp\n"
            "ist eine 16 Farben Bitmap / is a 16  color bitmap.\n"
            "X = 100 : Y = 50  Pixel.\n"
            "\n" +
                kModeQuestion + "S\n" + kDefaultQuestionMil + "N\n" + kUnitList + "MM  \n" + "\n" +
                kScaleXPrompt + "0.5\n" + kScaleYPrompt + "\n" + "X= .5         Y= .5 \n" + "\n" +
                kLayerPrompt + "16\n" + "\n" + kHint16 + "\n" + kFilterPrompt + "ff\n" + "\n");
  const RunSettings& settings = session.settings();
  EXPECT_EQ(settings.scaleX, 0.5f);
  EXPECT_EQ(settings.scaleY, 0.5f);
  EXPECT_EQ(session.gridUnit(), "MM  ");
  EXPECT_EQ(settings.colorFilter, 255);
  // 0.5 / 4, with all values exact in binary.
  EXPECT_EQ(settings.wireWidth, 0.125f);
  EXPECT_EQ(session.console->foreground(), 7);
}

// The file name stands in bright white (SGR 97), the rest in light grey.
TEST(AskSettings, PathInBrightWhiteOnATerminal) {
  Session session(/*terminalOutput=*/true);
  std::string screen = session.Run("\n\n" + kRestAfterD);
  size_t path = screen.find("logo.bmp");
  ASSERT_NE(path, std::string::npos);
  // Searches backwards from the name, so this finds the last colour change before it and not an
  // earlier sequence such as the one for clearing the screen.
  size_t escape = screen.rfind("\x1b[", path);
  ASSERT_NE(escape, std::string::npos);
  std::string colour = screen.substr(escape, path - escape);
  EXPECT_NE(colour.find("97"), std::string::npos) << colour;
  EXPECT_EQ(colour.back(), 'm') << colour;
  EXPECT_EQ(session.console->foreground(), 7);
}

TEST(AskSettings, PictureLinesShowTheGeometry) {
  Session session;
  session.geometry.width = 1;
  session.geometry.height = 32767;
  session.geometry.colorCount = 256;
  std::string screen = session.Run("\n\n" + kRestAfterD);
  // Compares just the part before the mode question. The short and the long number show that
  // neither is padded to a width.
  EXPECT_EQ(screen.substr(0, screen.find(kModeQuestion)),
            "logo.bmp\n"
            "ist eine 256 Farben Bitmap / is a 256  color bitmap.\n"
            "X = 1 : Y = 32767  Pixel.\n"
            "\n");
}

// The keys and the remaining answers are joined into one input; they are separate fields to show
// which part the mode question uses up.
struct ModeCase {
  const char* keys;       // up to and including the accepted one
  const char* answers;    // the rest of the dialog
  std::string questions;  // the mode question's lines
  bool scales;            // "S" taken
};

class ModeQuestion : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeQuestion, AcceptsDAndSAndEnter) {
  const ModeCase& c = GetParam();
  Session session;
  std::string screen = session.Run(std::string(c.keys) + c.answers);
  size_t start = screen.find(kModeQuestion);
  ASSERT_NE(start, std::string::npos);
  // The prompt that follows tells which branch was taken: the resolution for "D", the default unit
  // for "S". The text up to it holds the question as often as it was asked.
  std::string next = c.scales ? kDefaultQuestionMil : "DPI? =";
  size_t end = screen.find(next, start);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(screen.substr(start, end - start), c.questions);
  // "D" selects the inch by itself, whereas "S" followed by "J" leaves the starting unit.
  EXPECT_EQ(session.gridUnit(), c.scales ? "Mil " : "INCH");
}

const std::string kOneQuestion = kModeQuestion;
// After "D" the rest is an empty resolution, layer 16 and filter 0; after "S" it is "J", two empty
// scales, then the same layer and filter. "xxs" has two refused keys and so three questions. In
// the last case the literal is split after \x81 because the "d" behind it is a hex digit and would
// join the escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, ModeQuestion,
    ::testing::Values(ModeCase{"\n", "\n16\n0\n", kOneQuestion + "D\n", false},
                      ModeCase{"D", "\n16\n0\n", kOneQuestion + "D\n", false},
                      ModeCase{"d", "\n16\n0\n", kOneQuestion + "D\n", false},
                      ModeCase{"S", "J\n\n16\n0\n", kOneQuestion + "S\n", true},
                      ModeCase{"s", "J\n\n16\n0\n", kOneQuestion + "S\n", true},
                      // A refused key writes the question again, on a new line, since it
                      // does not fit behind the first one.
                      ModeCase{"xxs", "J\n\n16\n0\n",
                               kOneQuestion + "\n" + kOneQuestion + "\n" + kOneQuestion + "S\n",
                               true},
                      ModeCase{"j\x1b\x81"
                               "d",
                               "\n16\n0\n",
                               kOneQuestion + "\n" + kOneQuestion + "\n" + kOneQuestion + "\n" +
                                   kOneQuestion + "D\n",
                               false}));

// The scale is the one expected for X and Y alike, since a resolution sets both to its inverse.
struct ResolutionCase {
  const char* answer;
  std::string lines;  // from "DPI? =" to the empty line of step 5
  float scale;
};

class Resolution : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(Resolution, GivesBothScalesAndInch) {
  const ResolutionCase& c = GetParam();
  Session session;
  // The "D" is a key and needs no line end; the answer is a line and gets one here. An answer may
  // hold a line end itself, as "abc\n72" does, and then supplies two lines.
  std::string screen = session.Run(std::string("D") + c.answer + "\n" + kRestAfterD);
  size_t start = screen.find("DPI? =");
  size_t end = screen.find(kLayerPrompt);
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(screen.substr(start, end - start), c.lines);
  EXPECT_EQ(session.settings().scaleX, c.scale);
  EXPECT_EQ(session.settings().scaleY, c.scale);
  EXPECT_EQ(session.gridUnit(), "INCH");
  // The wire width keeps the sign of the scale, so -300 leads to a negative width too.
  EXPECT_EQ(session.settings().wireWidth, c.scale / 4);
}

// An empty answer and 0 both fall back to 600 and show it. A negative resolution is accepted
// without a message and gives a negative scale. 0.5 shows the inverse above 1: 1 / 0.5 = 2.
INSTANTIATE_TEST_SUITE_P(
    Answers, Resolution,
    ::testing::Values(ResolutionCase{"", "DPI? =\n 600 \n\n", static_cast<float>(1.0 / 600)},
                      ResolutionCase{"0", "DPI? =0\n 600 \n\n", static_cast<float>(1.0 / 600)},
                      ResolutionCase{"300", "DPI? =300\n\n", static_cast<float>(1.0 / 300)},
                      ResolutionCase{"-300", "DPI? =-300\n\n", static_cast<float>(-1.0 / 300)},
                      ResolutionCase{"0.5", "DPI? =0.5\n\n", 2.0f},
                      // An answer the prompt cannot read is asked again.
                      ResolutionCase{"abc\n72",
                                     "DPI? =abc\n\nKorrigieren Sie die Eingabe\nDPI? =72\n\n",
                                     static_cast<float>(1.0 / 72)}));

// 1/dpi beyond the single range is an overflow.
TEST(AskSettings, TinyResolutionIsOverflow) {
  Session session;
  // 1e-39 can still be held as a tiny single and is not 0, so the default does not step in. Its
  // inverse is 1e39, above the largest single of about 3.4e38.
  session.fake.Type("D1e-39\n");
  // Caught by hand instead of with EXPECT_THROW, because the error number has to be checked as
  // well as the type.
  try {
    session.Ask();
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, ErrorNumber::overflow);
  }
}

// The keys start with the answer to the default question; the unit key follows just where that
// answer is "N".
struct UnitCase {
  const char* keys;   // default question and unit keys
  std::string lines;  // from the default question to the scale prompt
  const char* unit;
};

class UnitQuestion : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitQuestion, ChoosesOrKeepsTheGridUnit) {
  const UnitCase& c = GetParam();
  Session session;
  // The two line ends are empty answers for both scales. The rest, named after "D", fits here too,
  // since layer and filter are asked in either mode.
  std::string screen = session.Run(std::string("S") + c.keys + "\n\n" + kRestAfterD);
  size_t start = screen.find(kDefaultQuestionMil);
  size_t end = screen.find(kScaleXPrompt);
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(screen.substr(start, end - start), c.lines);
  EXPECT_EQ(session.gridUnit(), c.unit);
}

// The text after a refused unit key: the message, the unit that stays, and the empty line that
// closes the unit step.
const std::string kMilKept = kFalseUnit + "setze Grid auf / set Grid to Mil .\n\n";
// With "N" the unit step adds an empty line of its own, so "MIC " is followed by two line ends,
// while "J" is followed by one. The keys 0 and 5 lie just outside the accepted range; the others
// are not digits at all.
INSTANTIATE_TEST_SUITE_P(
    Keys, UnitQuestion,
    ::testing::Values(
        // Enter is written as a text: it starts a new line before the line
        // end, so an empty line stands under the question.
        UnitCase{"\n", kDefaultQuestionMil + "\n\n", "Mil "},
        UnitCase{"J", kDefaultQuestionMil + "J\n", "Mil "},
        UnitCase{"j", kDefaultQuestionMil + "J\n", "Mil "},
        UnitCase{"x", kDefaultQuestionMil + "X\n", "Mil "},
        UnitCase{"N1", kDefaultQuestionMil + "N\n" + kUnitList + "MIC \n\n", "MIC "},
        UnitCase{"n2", kDefaultQuestionMil + "N\n" + kUnitList + "MM  \n\n", "MM  "},
        UnitCase{"N3", kDefaultQuestionMil + "N\n" + kUnitList + "MIL \n\n", "MIL "},
        UnitCase{"N4", kDefaultQuestionMil + "N\n" + kUnitList + "INCH\n\n", "INCH"},
        // Only the keys 1 to 4 name a unit; the message starts a new line.
        UnitCase{"N5", kDefaultQuestionMil + "N\n" + kUnitList + "\n" + kMilKept, "Mil "},
        UnitCase{"Na", kDefaultQuestionMil + "N\n" + kUnitList + "\n" + kMilKept, "Mil "},
        UnitCase{"N0", kDefaultQuestionMil + "N\n" + kUnitList + "\n" + kMilKept, "Mil "},
        UnitCase{"N\n", kDefaultQuestionMil + "N\n" + kUnitList + "\n" + kMilKept, "Mil "},
        UnitCase{"N ", kDefaultQuestionMil + "N\n" + kUnitList + "\n" + kMilKept, "Mil "},
        UnitCase{"N+", kDefaultQuestionMil + "N\n" + kUnitList + "\n" + kMilKept, "Mil "}));

// The answers hold two complete lines, X first, with their line ends included.
struct ScaleCase {
  const char* answers;  // scale X and scale Y lines
  std::string line;     // the "X=" line
  float scaleX;
  float scaleY;
};

class ScaleFactors : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleFactors, AreTakenAndShown) {
  const ScaleCase& c = GetParam();
  Session session;
  // "J" keeps the starting unit, so the two lines of the case are read directly as the scales.
  std::string screen = session.Run(std::string("SJ") + c.answers + kRestAfterD);
  size_t start = screen.find("X=");
  ASSERT_NE(start, std::string::npos);
  // The 2 covers the line end of the "X=" line and the empty line after it, which also proves that
  // nothing follows the Y value.
  EXPECT_EQ(screen.substr(start, c.line.size() + 2), c.line + "\n\n");
  EXPECT_EQ(session.settings().scaleX, c.scaleX);
  EXPECT_EQ(session.settings().scaleY, c.scaleY);
  // Y has no part in the wire width: scales 2 and 3 give 0.5.
  EXPECT_EQ(session.settings().wireWidth, c.scaleX / 4);
  EXPECT_EQ(session.gridUnit(), "Mil ");
}

// Empty and 0 are treated alike: X becomes 1, and Y takes the value of X, so 2 with 3 stays as it
// is but -2 with Enter gives -2 twice. A minus sign stands where a positive number has its blank.
// 12345678 is shown with seven digits and an exponent, though the setting holds the full single.
INSTANTIATE_TEST_SUITE_P(Answers, ScaleFactors,
                         ::testing::Values(ScaleCase{"\n\n", "X= 1          Y= 1 ", 1, 1},
                                           ScaleCase{"0\n0\n", "X= 1          Y= 1 ", 1, 1},
                                           ScaleCase{"0.5\n\n", "X= .5         Y= .5 ", 0.5f, 0.5f},
                                           ScaleCase{"2\n3\n", "X= 2          Y= 3 ", 2, 3},
                                           ScaleCase{"\n3\n", "X= 1          Y= 3 ", 1, 3},
                                           // Negative scales are taken as they are.
                                           ScaleCase{"-2\n\n", "X=-2          Y=-2 ", -2, -2},
                                           ScaleCase{"0.0254\n12345678\n",
                                                     "X= .0254      Y= 1.234568E+07 ", 0.0254f,
                                                     12345678.0f}));

// The message flag is separate from the layer because a value can be replaced without any message.
struct LayerCase {
  const char* answer;
  int16_t layer;
  bool message;
};

class Layer : public ::testing::TestWithParam<LayerCase> {};

TEST_P(Layer, IsCheckedAndReplaced) {
  const LayerCase& c = GetParam();
  Session session;
  // "D" and an empty resolution lead straight to the layer question; the 0 after the answer is the
  // filter.
  std::string screen = session.Run(std::string("D\n") + c.answer + "\n0\n");
  // Without a message just the empty line stands between the answer and the filter hint. The hint
  // is included so that extra text before it would be noticed.
  std::string expected =
      kLayerPrompt + c.answer + "\n" + (c.message ? kLayerMessage : "") + "\n" + kHint16;
  EXPECT_NE(screen.find(expected), std::string::npos) << screen;
  EXPECT_EQ(session.settings().layer, c.layer);
}

// 1 and 255 are the ends of the accepted range, 0 and 256 the nearest refused values. 32767 and
// -32768 still fit 16 bits, so the prompt reads them and the range check is what refuses them. An
// empty answer counts as 0 and therefore gets the message.
INSTANTIATE_TEST_SUITE_P(
    Answers, Layer,
    ::testing::Values(
        LayerCase{"1", 1, false}, LayerCase{"100", 100, false}, LayerCase{"198", 198, false},
        LayerCase{"200", 200, false}, LayerCase{"255", 255, false},
        // The contour layer is replaced without a word.
        LayerCase{"199", 200, false}, LayerCase{"0", 198, true}, LayerCase{"", 198, true},
        LayerCase{"-1", 198, true}, LayerCase{"256", 198, true}, LayerCase{"1000", 198, true},
        LayerCase{"32767", 198, true}, LayerCase{"-32768", 198, true}, LayerCase{"2.5", 2, false}));

TEST(AskSettings, LayerOverflowIsAskedAgain) {
  Session session;
  // 40000 is above 32767, so the prompt itself rejects it and asks again; the default layer is not
  // used. The second answer, 5, is the one that counts.
  std::string screen = session.Run("D\n40000\n5\n0\n");
  // The literal is split after \x9A because the "b" of the next word is a hex digit and would
  // become part of the escape.
  EXPECT_NE(screen.find(kLayerPrompt +
                        "40000\n\n\x9A"
                        "berlauf\n"
                        "Korrigieren Sie die Eingabe\n" +
                        kLayerPrompt + "5\n\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(session.settings().layer, 5);
}

// The filter is the stored number, in decimal, while the answer is hex text.
struct FilterCase {
  const char* answer;
  int32_t filter;
  bool message;
};

class Filter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filter, IsReadAsHex) {
  const FilterCase& c = GetParam();
  Session session;
  std::string screen = session.Run(std::string("D\n16\n") + c.answer + "\n");
  // The filter is the last question, so the end of the screen is compared. An accepted answer is
  // followed by an empty line; the message brings its own last line end.
  std::string tail = kFilterPrompt + c.answer + "\n" + (c.message ? kFilterMessage : "\n");
  ASSERT_GE(screen.size(), tail.size());
  EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
  EXPECT_EQ(session.settings().colorFilter, c.filter);
}

// Reading stops at the first character that is no hex digit: "1G" gives 1 and "FF FF" gives 255.
// "G" has no digit to read and is refused, unlike the empty answer, which stands for 0. "FF" is
// the largest value accepted, and "100", which is 256, the first one refused.
INSTANTIATE_TEST_SUITE_P(
    Answers, Filter,
    ::testing::Values(FilterCase{"", 0, false}, FilterCase{"0", 0, false},
                      FilterCase{"ff", 255, false}, FilterCase{"FF", 255, false},
                      FilterCase{"+FF", 255, false}, FilterCase{"1G", 1, false},
                      // The line prompt removes the leading blank.
                      FilterCase{" 5", 5, false}, FilterCase{"FF FF", 255, false},
                      FilterCase{"100", 0, true}, FilterCase{"-1", 0, true},
                      FilterCase{"FFFF", 0, true}, FilterCase{"G", 0, true},
                      FilterCase{"10000", 0, true}, FilterCase{"123456789", 0, true}));

// The range check is the same for every colour count.
TEST(AskSettings, FilterRangeIgnoresTheColourCount) {
  Session session;
  // With two colours the hint speaks of $0 and $1, yet FF is still stored as 255.
  session.geometry.colorCount = 2;
  session.Run("D\n16\nFF\n");
  EXPECT_EQ(session.settings().colorFilter, 255);
}

struct HintCase {
  int32_t colorCount;
  std::string hint;
};

class FilterHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(FilterHint, FollowsTheColourCount) {
  const HintCase& c = GetParam();
  Session session;
  session.geometry.colorCount = c.colorCount;
  std::string screen = session.Run("D\n16\n0\n");
  // The layer answer and its empty line are part of the search text, so the hint is known to start
  // directly behind them.
  size_t start = screen.find(kLayerPrompt + "16\n\n");
  size_t end = screen.find(kFilterPrompt);
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // 4 is the length of the rest of the search text: "16" and two line ends.
  start += kLayerPrompt.size() + 4;
  // The added line end is the empty line that closes the hint; for a count without a hint it is
  // the whole text.
  EXPECT_EQ(screen.substr(start, end - start), c.hint + "\n");
}

// 4, 8, 32 and 128 stand for counts without a hint.
INSTANTIATE_TEST_SUITE_P(
    Counts, FilterHint,
    ::testing::Values(HintCase{2,
                               "Bei 2 Farben darf der FIlterwert zwischen $0 (schwarz) und $1 "
                               "(weiss) sein.\n"
                               "With 2 colors filter values from $0 (black) or $1 (white) "
                               "possible.\n"},
                      HintCase{16, kHint16},
                      HintCase{256,
                               "Bei 256 Farben darf der Filterwert zwischen $0 (schwarz) und "
                               "$FF (weiss) sein.\n"
                               "With 256 colors filter values from $0 (black) to $FF (white) "
                               "possible.\n"},
                      HintCase{4, ""}, HintCase{8, ""}, HintCase{32, ""}, HintCase{128, ""}));

// A second dialog (after a return to the file prompt) starts from the
// first one's answers: "D" left "INCH" as the grid unit.
TEST(AskSettings, SecondDialogKeepsInchFromResolution) {
  Session session;
  session.Run("D300\n16\n0\n");
  ASSERT_EQ(session.gridUnit(), "INCH");
  // "J" keeps what the first dialog left. The settings object is also the same, but empty scales
  // are set to 1 and do not keep the former 1/300.
  std::string screen = session.Run("SJ\n\n" + kRestAfterD);
  EXPECT_NE(screen.find(kModeQuestion + "S\n" + kDefaultQuestionInch + "J\n" + kScaleXPrompt),
            std::string::npos)
      << screen;
  EXPECT_EQ(session.gridUnit(), "INCH");
  EXPECT_EQ(session.settings().scaleX, 1);

  // 9 names no unit, so the inch left from the first dialog stays; a refused key does not bring
  // back the starting unit "Mil ".
  screen = session.Run("SN9\n\n" + kRestAfterD);
  EXPECT_NE(screen.find(kFalseUnit + "setze Grid auf / set Grid to INCH.\n\n"), std::string::npos)
      << screen;
  EXPECT_EQ(session.gridUnit(), "INCH");
}

TEST(AskSettings, SecondDialogClearsTheScreenAndShowsThePictureAgain) {
  Session session;
  session.Run("D\n16\n0\n");
  std::string screen = session.Run("D\n20\n0\n");
  // rfind with position 0 can match at the very start alone, so this checks the beginning of the
  // text. Run has emptied the output before, so the picture lines come from the second dialog.
  EXPECT_EQ(screen.rfind("logo.bmp\nist eine 16 Farben Bitmap", 0), 0u) << screen;
  EXPECT_EQ(session.settings().layer, 20);
}

class InputEnd : public ::testing::TestWithParam<const char*> {};

// Whatever question the input ends at, the dialog does not wait or loop.
TEST_P(InputEnd, EndsTheDialog) {
  Session session;
  session.fake.Type(GetParam());
  // Ask is called directly because the exception has to reach the test.
  EXPECT_THROW(session.Ask(), InputEnded);
}

// The input ends in turn at the mode question, at its repetition, at the resolution, the default
// unit, the unit key, scale X, scale Y, the layer, the filter, and at the layer asked again after
// an overflow. In "S\n" the Enter is the key for the default question, not an empty scale.
INSTANTIATE_TEST_SUITE_P(Cuts, InputEnd,
                         ::testing::Values("", "x", "D", "S", "SN", "S\n", "SJ1\n", "D\n",
                                           "D\n16\n", "D\n40000\n"));

// A last line without its line end still counts.
TEST(AskSettings, LastLineWithoutLineEnd) {
  Session session;
  // The final 5 has no line end; it is taken as the filter answer, and the end of the input is not
  // reported as an error.
  session.Run("D\n16\n5");
  EXPECT_EQ(session.settings().colorFilter, 5);
}

}  // namespace
}  // namespace pixtrace
