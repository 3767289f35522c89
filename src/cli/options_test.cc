/*
 * Feeds argument lists, without the program's name, to ParseCommandLine and compares the fields of
 * the CommandLine it returns, or the exact message when the line is refused. Accepted lines are
 * checked in single tests that first assert the action, so that a refused line stops the test with
 * its own message. Refused lines sit mostly in one table that a parameterized test runs entry by
 * entry. The parser works on strings alone here: the named pictures and scripts need not exist.
 * UsageText is checked for its option names and its line width.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace pixtrace {
namespace {

using Action = CommandLine::Action;

// The smallest valid line: one picture and no options. It pins what later code may rely on when
// the user says nothing.
TEST(Options, NothingButTheBitmapTakesTheDefaults) {
  const CommandLine line = ParseCommandLine({"logo.bmp"});
  EXPECT_EQ(line.action, Action::convert);
  EXPECT_EQ(line.bitmapPath, "logo.bmp");
  // The same picture has to appear in both fields, since bitmapPath stands for the first entry of
  // bitmapPaths.
  EXPECT_EQ(line.bitmapPaths, std::vector<std::string>{"logo.bmp"});
  EXPECT_EQ(line.outputPath, "logo.scr");  // named after the picture
  // These are optionals, so the test asks whether a value is present, not whether it is zero: "not
  // given" has to stay distinguishable from any number.
  EXPECT_FALSE(line.dpi || line.scaleX || line.unit || line.layer);
  EXPECT_EQ(line.value.kind, ValueChoice::Kind::darkest);
  EXPECT_FALSE(line.quiet || line.merge);
}

// Mixes the spellings on purpose: a value as the next argument, a value after an equals sign,
// short options, and a unit in capitals.
TEST(Options, EveryOptionReachesItsField) {
  const CommandLine line =
      ParseCommandLine({"--scale", "2.5,4", "--unit", "MM", "--layer=21", "--value", "ff", "-o",
                        "out.scr", "-q", "--merge", "pic.bmp"});
  // The assertion ends the test before the optionals below are dereferenced, which is undefined
  // when they are empty, and prints the parser's own message as the reason.
  ASSERT_EQ(line.action, Action::convert) << line.usageError;
  // 2.5 and 4 are exact in binary, so comparing floats for equality is sound here.
  EXPECT_EQ(*line.scaleX, 2.5f);
  EXPECT_EQ(*line.scaleY, 4.0f);
  EXPECT_EQ(*line.unit, GridUnit::mm);
  EXPECT_EQ(*line.layer, 21);
  EXPECT_EQ(line.value.kind, ValueChoice::Kind::index);
  // The digits are read as hexadecimal: ff is 15 * 16 + 15 = 255, the highest index --value
  // accepts.
  EXPECT_EQ(line.value.index, 255);
  EXPECT_EQ(line.outputPath, "out.scr");
  EXPECT_TRUE(line.quiet);
  EXPECT_TRUE(line.merge);
  EXPECT_EQ(line.bitmapPath, "pic.bmp");
}

TEST(Options, ContourAndOrigin) {
  // Without the option the field stays empty instead of being filled with circles, so "not given"
  // and an explicit circles remain two different states.
  EXPECT_FALSE(ParseCommandLine({"p.bmp"}).contour);
  EXPECT_FALSE(ParseCommandLine({"p.bmp"}).origin);
  // Comparing an optional with a plain value also proves that it is set, because an empty optional
  // equals no value.
  EXPECT_EQ(ParseCommandLine({"--contour", "wires", "p.bmp"}).contour, ContourStyle::wires);
  EXPECT_EQ(ParseCommandLine({"--contour=none", "p.bmp"}).contour, ContourStyle::none);
  EXPECT_EQ(ParseCommandLine({"--contour", "circles", "p.bmp"}).contour, ContourStyle::circles);
  EXPECT_EQ(ParseCommandLine({"--origin", "lower-left", "p.bmp"}).origin->kind,
            OriginChoice::Kind::lowerLeft);
  EXPECT_EQ(ParseCommandLine({"--origin", "center", "p.bmp"}).origin->kind,
            OriginChoice::Kind::center);
  const CommandLine point = ParseCommandLine({"--origin=-12.5,0.1", "p.bmp"});
  ASSERT_EQ(point.action, Action::convert) << point.usageError;
  EXPECT_EQ(point.origin->kind, OriginChoice::Kind::point);
  // -12.5 is exact even in single precision, so this line alone could not reveal a detour through
  // float. The 0.1 of the next check can: as a float it widens to about 0.1000000015, which
  // differs from the double 0.1.
  EXPECT_EQ(point.origin->x, -12.5);
  EXPECT_EQ(point.origin->y, 0.1);  // in double precision, as written
}

// getopt_long moves the operands behind the options: the bitmap may come
// first, between or after them.
TEST(Options, TheBitmapMayStandAnywhere) {
  // The same picture and option values in three arrangements, so one set of expectations serves
  // them all. In the last one the picture follows a double dash, after which getopt_long takes
  // everything as an operand.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"pic.bmp", "--dpi", "300", "--layer", "16"},
        std::vector<std::string>{"--dpi", "300", "pic.bmp", "--layer", "16"},
        std::vector<std::string>{"--dpi=300", "--layer", "16", "--", "pic.bmp"}}) {
    const CommandLine line = ParseCommandLine(arguments);
    ASSERT_EQ(line.action, Action::convert) << line.usageError;
    EXPECT_EQ(line.bitmapPath, "pic.bmp");
    EXPECT_EQ(*line.dpi, 300.0f);
    EXPECT_EQ(*line.layer, 16);
  }
}

// The layout editor's names in any case stand for their numbers.
TEST(Options, LayersByName) {
  // Covers names in the wrong case (TOP, bottom), a name that carries its number (Route7 is 7) and
  // plain numbers. 200 lies just past 199, the one number inside 1..255 that is refused.
  const struct {
    const char* text;
    int16_t layer;
  } kCases[] = {{"tPlace", 21}, {"TOP", 1},    {"bottom", 16}, {"Route7", 7},
                {"tStop", 29},  {"bDocu", 52}, {"21", 21},     {"200", 200}};
  for (const auto& c : kCases) {
    const CommandLine line = ParseCommandLine({"--layer", c.text, "pic.bmp"});
    ASSERT_EQ(line.action, Action::convert) << line.usageError;
    // The text is added to the failure output because every case fails on this same line.
    EXPECT_EQ(*line.layer, c.layer) << c.text;
  }
}

// Without the double dash the same word would be the help option and give Action::help. After it,
// the word is an ordinary picture name.
TEST(Options, AFileNamedLikeAnOptionFollowsTheDoubleDash) {
  const CommandLine line = ParseCommandLine({"--", "--help"});
  ASSERT_EQ(line.action, Action::convert) << line.usageError;
  EXPECT_EQ(line.bitmapPath, "--help");
}

// The parser itself fills in scaleY, so code that finds scaleX set can read both factors without
// handling a missing second one.
TEST(Options, ScaleYDefaultsToX) {
  const CommandLine line = ParseCommandLine({"--scale", "3", "p.bmp"});
  ASSERT_EQ(line.action, Action::convert) << line.usageError;
  EXPECT_EQ(*line.scaleX, 3.0f);
  EXPECT_EQ(*line.scaleY, 3.0f);
}

TEST(Options, ValuesByColourName) {
  // One of rgb and index belongs to each kind: rgb to nearest, index to index. The other is
  // expected to keep its 0, so each row lists both.
  struct Case {
    const char* text;
    ValueChoice::Kind kind;
    uint32_t rgb;
    int32_t index;
  };
  // A colour is a name in any case or # with six hex digits, red in the highest byte: #12aBcD
  // gives 0x12ABCD. One or two bare hex digits are an index, so 0F is 15, and b is 11 rather than
  // a short form of black.
  for (const Case& c :
       {Case{"black", ValueChoice::Kind::nearest, 0x000000, 0},
        Case{"WHITE", ValueChoice::Kind::nearest, 0xFFFFFF, 0},
        Case{"#12aBcD", ValueChoice::Kind::nearest, 0x12ABCD, 0},
        Case{"0", ValueChoice::Kind::index, 0, 0}, Case{"0F", ValueChoice::Kind::index, 0, 15},
        Case{"b", ValueChoice::Kind::index, 0, 11}}) {
    const CommandLine line = ParseCommandLine({"--value", c.text, "p.bmp"});
    ASSERT_EQ(line.action, Action::convert) << c.text << ": " << line.usageError;
    EXPECT_EQ(line.value.kind, c.kind) << c.text;
    EXPECT_EQ(line.value.rgb, c.rgb) << c.text;
    EXPECT_EQ(line.value.index, c.index) << c.text;
    // The text is kept exactly as typed, capitals included, next to the decoded value.
    EXPECT_EQ(line.value.text, c.text);
  }
}

// The one variable is assigned anew by each parse, so every group of checks sees only the options
// of its own line.
TEST(Options, TheSelectionAndTheSize) {
  CommandLine line = ParseCommandLine({"p.png"});
  EXPECT_EQ(line.selection.kind, Selection::Kind::percent);
  // With no option the selection is the threshold of 50 percent, not inverted.
  EXPECT_EQ(line.selection.percentMillionths, 50 * Selection::kPercentUnit);
  EXPECT_FALSE(line.selection.invert);
  line = ParseCommandLine({"--threshold", "33.25%", "--invert", "p.png"});
  EXPECT_EQ(line.selection.kind, Selection::Kind::percent);
  // Percentages are held as whole millionths of a percent: 33.25 * 1,000,000 = 33,250,000. The
  // fraction is therefore kept exactly, with no rounding of a floating-point number.
  EXPECT_EQ(line.selection.percentMillionths, 33'250'000);
  EXPECT_TRUE(line.selection.invert);
  // Without a percent sign the number is a brightness level. 256 is the top of the accepted range;
  // the table of refused lines has 257.
  line = ParseCommandLine({"--threshold=256", "p.png"});
  EXPECT_EQ(line.selection.kind, Selection::Kind::level);
  EXPECT_EQ(line.selection.level, 256);
  EXPECT_EQ(ParseCommandLine({"--threshold", "auto", "p.png"}).selection.kind,
            Selection::Kind::automatic);
  // A leading dollar sign is accepted before the hex digits. --value also fills the selection, so
  // the choice of pixels can be read from that one field.
  line = ParseCommandLine({"--value", "$1", "p.png"});
  EXPECT_EQ(line.selection.kind, Selection::Kind::value);
  EXPECT_EQ(line.selection.value.index, 1);
  line = ParseCommandLine({"--width", "25.5mm", "p.png"});
  // Stops the test if the length is missing, since the next lines read through the optional.
  ASSERT_TRUE(line.width);
  EXPECT_EQ(line.width->value, 25.5);
  EXPECT_EQ(line.width->unit, GridUnit::mm);
  // The unit is recognised in any case and directly follows the number.
  line = ParseCommandLine({"--height=2INCH", "p.png"});
  ASSERT_TRUE(line.height);
  EXPECT_EQ(line.height->unit, GridUnit::inch);
  EXPECT_TRUE(ParseCommandLine({"--dpi", "file", "p.png"}).dpiFromFile);
}

TEST(Options, HelpAndVersionWinWhereverTheyStand) {
  EXPECT_EQ(ParseCommandLine({"--help"}).action, Action::help);
  // The unknown option after -h is never reported, because parsing ends at the help option.
  EXPECT_EQ(ParseCommandLine({"-h", "--bogus"}).action, Action::help);
  // No picture is named, yet this is no usage error: the version request is taken before the check
  // for a missing picture matters.
  EXPECT_EQ(ParseCommandLine({"--dpi", "300", "--version"}).action, Action::version);
  EXPECT_EQ(ParseCommandLine({"-V"}).action, Action::version);
  // One letter less, --he, would fit --height as well as --help.
  EXPECT_EQ(ParseCommandLine({"--hel"}).action, Action::help);  // a unique abbreviation
}

// One refused command line with the full message it must give. The suite is instantiated without a
// name generator, so googletest numbers the tests, and `name` is what tells them apart in the
// output.
struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string message;  // the one line, without "pixtrace: "
};

// googletest finds this overload through the namespace of UsageCase, so it has to stay in the same
// namespace as the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

// Runs once for each entry of the table below.
TEST_P(UsageErrors, NameTheOptionAndWhatItAccepts) {
  const UsageCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  ASSERT_EQ(line.action, Action::usageError);
  // The whole message is compared, so any change of wording in the parser has to be made here too.
  EXPECT_EQ(line.usageError, "pixtrace: " + c.message);
  // Guards the table as well: an expected message with a line break in it would still satisfy the
  // comparison above.
  EXPECT_EQ(line.usageError.find('\n'), std::string::npos);
}

// This and the next constants are the middle of a message, between "--layer takes " and ", not
// '0'". A word that is no known layer name gets a longer text, which its table entry appends.
const std::string kLayerAccepts = "a layer number 1..255 except 199 (the contour layer)";
// The limit is ff, so 100, which is 256 in hex, is refused. A colour needs all six digits: #fff is
// refused too.
const std::string kValueAccepts = "a pixel value in hex digits 0..ff, or black, white or #RRGGBB";
// Both factors have to be above 0: 1,0 is refused although its X is fine.
const std::string kScaleAccepts = "scale factors X or X,Y above 0 (drawing units per pixel)";
// Being above 0 is not enough. 1e-39 is positive, but its inverse, 1e39, exceeds the largest
// single-precision number, about 3.4e38, and so it gets a message of its own in the table.
const std::string kDpiAccepts = "a resolution in dots per inch above 0";
// Both numbers are required and have to be finite, so 5 and inf,0 are refused.
const std::string kOriginAccepts = "lower-left, center or X,Y (two numbers in the grid unit)";
// A level has to be a whole number, while a percentage may have a fraction: 12.5 is refused, but
// 33.25% is accepted.
const std::string kThresholdAccepts = "a brightness level 0..256, a percentage 0%..100%, or auto";
// The unit is mandatory here, unlike for --min-gap, where a bare number counts as mm.
const std::string kLengthAccepts = "a length above 0 with its unit: mm, mil, inch or mic (25mm)";

// Entries cover single bad values, options that exclude or need each other, and wrong numbers of
// pictures. A required value is taken even if it begins with a dash, so --value -1 is a bad value
// and not an unknown option. A short option is reported by its long name: a bare -o gives a
// message about --output. In ControlBytesShownEscaped the argument holds a real escape byte, while
// the expected text holds the four characters \x1B.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrors,
    ::testing::Values(
        UsageCase{
            "LayerZero", {"--layer", "0", "p.bmp"}, "--layer takes " + kLayerAccepts + ", not '0'"},
        UsageCase{"Layer300",
                  {"--layer", "300", "p.bmp"},
                  "--layer takes " + kLayerAccepts + ", not '300'"},
        UsageCase{"LayerContour",
                  {"--layer", "199", "p.bmp"},
                  "--layer takes " + kLayerAccepts + ", not '199'"},
        UsageCase{"LayerUnknownName",
                  {"--layer=tSilk", "p.bmp"},
                  "--layer takes " + kLayerAccepts +
                      " or a layer name of the layout editor such as Top, Bottom, tPlace or "
                      "tStop, not 'tSilk'"},
        UsageCase{"LayerBeyond16Bits",
                  {"--layer", "70000", "p.bmp"},
                  "--layer takes " + kLayerAccepts + ", not '70000'"},
        UsageCase{
            "ValueG", {"--value", "G", "p.bmp"}, "--value takes " + kValueAccepts + ", not 'G'"},
        UsageCase{"Value100",
                  {"--value", "100", "p.bmp"},
                  "--value takes " + kValueAccepts + ", not '100'"},
        UsageCase{"ValueNegative",
                  {"--value", "-1", "p.bmp"},
                  "--value takes " + kValueAccepts + ", not '-1'"},
        UsageCase{"ValueShortColour",
                  {"--value", "#fff", "p.bmp"},
                  "--value takes " + kValueAccepts + ", not '#fff'"},
        UsageCase{
            "ScaleZero", {"--scale", "0", "p.bmp"}, "--scale takes " + kScaleAccepts + ", not '0'"},
        UsageCase{"ScaleYZero",
                  {"--scale", "1,0", "p.bmp"},
                  "--scale takes " + kScaleAccepts + ", not '1,0'"},
        UsageCase{"ScaleNegative",
                  {"--scale=-2", "p.bmp"},
                  "--scale takes " + kScaleAccepts + ", not '-2'"},
        UsageCase{
            "ScaleText", {"--scale", "x", "p.bmp"}, "--scale takes " + kScaleAccepts + ", not 'x'"},
        UsageCase{"DpiNegative",
                  {"--dpi", "-300", "p.bmp"},
                  "--dpi takes " + kDpiAccepts + ", not '-300'"},
        UsageCase{"DpiZero", {"--dpi", "0", "p.bmp"}, "--dpi takes " + kDpiAccepts + ", not '0'"},
        UsageCase{
            "DpiTooSmall",
            {"--dpi", "1e-39", "p.bmp"},
            "--dpi takes a resolution whose inverse fits a single-precision number, not '1e-39'"},
        UsageCase{"UnitUnknown",
                  {"--scale", "1", "--unit", "furlong", "p.bmp"},
                  "--unit takes a grid unit: mic, mm, mil or inch, not 'furlong'"},
        UsageCase{"UnitWithoutScale",
                  {"--unit", "mm", "p.bmp"},
                  "--unit is the unit of --scale and goes only with it (--dpi is in inch)"},
        UsageCase{"UnitWithWidth",
                  {"--width", "10mm", "--unit", "mil", "p.png"},
                  "--unit is the unit of --scale and goes only with it (the length of --width or "
                  "--height has its own)"},
        UsageCase{"DpiAndScale",
                  {"--dpi", "300", "--scale", "1", "p.bmp"},
                  "--dpi and --scale exclude each other: give one of them"},
        UsageCase{"Threshold257",
                  {"--threshold", "257", "p.png"},
                  "--threshold takes " + kThresholdAccepts + ", not '257'"},
        UsageCase{"ThresholdFraction",
                  {"--threshold", "12.5", "p.png"},
                  "--threshold takes " + kThresholdAccepts + ", not '12.5'"},
        UsageCase{"ThresholdPercentAbove100",
                  {"--threshold", "100.1%", "p.png"},
                  "--threshold takes " + kThresholdAccepts + ", not '100.1%'"},
        UsageCase{"ThresholdNegative",
                  {"--threshold=-1", "p.png"},
                  "--threshold takes " + kThresholdAccepts + ", not '-1'"},
        UsageCase{"ThresholdAndValue",
                  {"--value", "1", "--threshold", "50%", "p.png"},
                  "--value and --threshold exclude each other: give one of them"},
        UsageCase{"WidthWithoutUnit",
                  {"--width", "25", "p.png"},
                  "--width takes " + kLengthAccepts + ", not '25'"},
        UsageCase{"WidthZero",
                  {"--width", "0mm", "p.png"},
                  "--width takes " + kLengthAccepts + ", not '0mm'"},
        UsageCase{"WidthAndHeight",
                  {"--width", "25mm", "--height", "1inch", "p.png"},
                  "--width and --height exclude each other: the aspect is kept"},
        UsageCase{"HeightAndDpi",
                  {"--height", "25mm", "--dpi", "300", "p.png"},
                  "--height sets the size in place of --dpi and --scale: give one of them"},
        UsageCase{"DpiFileAndScale",
                  {"--dpi", "file", "--scale", "2", "p.png"},
                  "--dpi and --scale exclude each other: give one of them"},
        UsageCase{"NoBitmap",
                  {"--dpi", "300"},
                  "no PICTURE given: pixtrace [OPTIONS] PICTURE... (see pixtrace --help)"},
        UsageCase{"OutputOfTwoPictures",
                  {"-o", "x.scr", "a.bmp", "b.bmp"},
                  "-o names the script of one picture: not with 2 pictures (each gets its own "
                  "script, named after it)"},
        UsageCase{"StandardOutputOfTwoPictures",
                  {"a.bmp", "b.bmp", "-o", "-"},
                  "-o names the script of one picture: not with 2 pictures (each gets its own "
                  "script, named after it)"},
        UsageCase{"PreviewOfTwoPictures",
                  {"--preview", "p.svg", "a.bmp", "b.bmp"},
                  "--preview draws the script of one picture: not with 2 pictures"},
        UsageCase{"StandardInputWithoutOutput",
                  {"-"},
                  "the PICTURE '-' (standard input) has no name for its script: give -o FILE"},
        UsageCase{"EmptyBitmap", {""}, "a PICTURE's name is empty"},
        UsageCase{"EmptyAmongOthers", {"a.bmp", ""}, "a PICTURE's name is empty"},
        UsageCase{"EmptyOutput",
                  {"--output=", "p.bmp"},
                  "--output takes a file name, or - for standard output, not ''"},
        UsageCase{"UnknownLong",
                  {"--colour", "1", "p.bmp"},
                  "unknown option '--colour' (see pixtrace --help)"},
        UsageCase{"UnknownLongWithValue",
                  {"--colour=1", "p.bmp"},
                  "unknown option '--colour' (see pixtrace --help)"},
        UsageCase{"UnknownShort", {"-x", "p.bmp"}, "unknown option '-x' (see pixtrace --help)"},
        UsageCase{"MissingValue",
                  {"p.bmp", "--layer"},
                  "--layer needs a value, LAYERS (see pixtrace --help)"},
        UsageCase{"MissingShortValue",
                  {"p.bmp", "-o"},
                  "--output needs a value, FILE (see pixtrace --help)"},
        UsageCase{"FlagWithValue", {"--quiet=yes", "p.bmp"}, "--quiet takes no value"},
        UsageCase{"ControlBytesShownEscaped",
                  {"--layer", "\x1b[2J", "p.bmp"},
                  "--layer takes " + kLayerAccepts + ", not '\\x1B[2J'"},
        UsageCase{"PreviewNotAPicture",
                  {"--preview", "p.jpg", "p.bmp"},
                  "--preview takes a picture's file name ending in .svg or .png, not 'p.jpg'"},
        UsageCase{"PreviewOfStandardOutput",
                  {"--preview", "p.svg", "-o", "-", "p.bmp"},
                  "--preview draws the script from its file: not with --output -"},
        UsageCase{"PreviewSizeAlone",
                  {"--preview-size", "100", "p.bmp"},
                  "--preview-size goes only with --preview"},
        UsageCase{"PreviewSizeZero",
                  {"--preview", "p.png", "--preview-size", "0", "p.bmp"},
                  "--preview-size takes a whole number of pixels 1..65535, not '0'"},
        UsageCase{"PreviewSizeFraction",
                  {"--preview", "p.png", "--preview-size", "10.5", "p.bmp"},
                  "--preview-size takes a whole number of pixels 1..65535, not '10.5'"},
        UsageCase{"PreviewSizeHuge",
                  {"--preview", "p.png", "--preview-size", "65536", "p.bmp"},
                  "--preview-size takes a whole number of pixels 1..65535, not '65536'"},
        UsageCase{"PreviewSizeBeyondAnyInteger",
                  {"--preview", "p.png", "--preview-size", "6e20", "p.bmp"},
                  "--preview-size takes a whole number of pixels 1..65535, not '6e20'"},
        UsageCase{"ViewWithoutPreview",
                  {"--view", "a.scr"},
                  "--view needs --preview FILE, the picture to write (.svg or .png)"},
        UsageCase{"ViewWithABitmap",
                  {"--view", "a.scr", "--preview", "a.svg", "p.bmp"},
                  "--view draws an existing script: no PICTURE with it, not 'p.bmp'"},
        UsageCase{"ViewWithConversionOptions",
                  {"--view", "a.scr", "--preview", "a.svg", "--dpi", "300"},
                  "--view draws an existing script: no conversion options with it"},
        UsageCase{"ContourUnknown",
                  {"--contour", "dots", "p.bmp"},
                  "--contour takes circles, wires or none, not 'dots'"},
        UsageCase{"ViewWithContour",
                  {"--view", "s.scr", "--preview", "p.svg", "--contour", "none"},
                  "--view draws an existing script: no conversion options with it"},
        UsageCase{"OriginOneNumber",
                  {"--origin", "5", "p.bmp"},
                  "--origin takes " + kOriginAccepts + ", not '5'"},
        UsageCase{"OriginNotANumber",
                  {"--origin", "1,y", "p.bmp"},
                  "--origin takes " + kOriginAccepts + ", not '1,y'"},
        UsageCase{"OriginInfinite",
                  {"--origin", "inf,0", "p.bmp"},
                  "--origin takes " + kOriginAccepts + ", not 'inf,0'"},
        UsageCase{"OriginBritish",
                  {"--origin=centre", "p.bmp"},
                  "--origin takes " + kOriginAccepts + ", not 'centre'"},
        UsageCase{"ViewWithOrigin",
                  {"--view", "s.scr", "--preview", "p.svg", "--origin", "center"},
                  "--view draws an existing script: no conversion options with it"}));

TEST(Options, PreviewAndView) {
  // The ending is accepted in any case, and the path keeps the spelling it was given.
  CommandLine line = ParseCommandLine({"--preview", "logo.SVG", "--dpi", "600", "logo.bmp"});
  ASSERT_EQ(line.action, Action::convert) << line.usageError;
  EXPECT_EQ(line.previewPath, "logo.SVG");
  EXPECT_FALSE(line.previewSize);
  // Viewing takes no picture but allows -q and the preview options. Conversion options such as
  // --dpi are refused with it, as the table shows.
  line = ParseCommandLine({"--view=BMP.SCR", "--preview", "p.png", "--preview-size", "512", "-q"});
  ASSERT_EQ(line.action, Action::view) << line.usageError;
  EXPECT_EQ(line.viewPath, "BMP.SCR");
  EXPECT_EQ(line.previewPath, "p.png");
  EXPECT_EQ(line.previewSize, 512);
  EXPECT_TRUE(line.quiet);
}

TEST(Options, AnAmbiguousAbbreviationNamesTheCandidates) {
  // --v could be --value or --version.
  const CommandLine line = ParseCommandLine({"--v", "p.bmp"});
  ASSERT_EQ(line.action, Action::usageError);
  // Three long options begin with v. Their order in the message is part of the check, and it is
  // not alphabetical.
  EXPECT_EQ(line.usageError, "pixtrace: option '--v' is ambiguous: --value or --view or --version");
}

// getopt_long keeps its position in global variables between calls, so a second parse in the same
// process works only if that state is reset. The first line leaves an option and two operands
// behind, and none of them may show up in the second result.
TEST(Options, AParseAfterAnotherStartsAfresh) {
  ParseCommandLine({"--dpi", "300", "a.bmp", "extra"});
  const CommandLine line = ParseCommandLine({"b.bmp"});
  ASSERT_EQ(line.action, Action::convert) << line.usageError;
  EXPECT_EQ(line.bitmapPath, "b.bmp");
  EXPECT_FALSE(line.dpi);
}

TEST(Options, TheHelpNamesEveryOption) {
  const std::string help = UsageText();
  // The names include their value placeholders, so the help must show how each option is written
  // and not merely mention it.
  for (const char* name :
       {"--dpi N", "--scale X[,Y]", "--unit UNIT", "--layer LAYERS", "--value V",
        "-o, --output FILE", "--merge", "-q, --quiet", "-h, --help", "-V, --version"})
    EXPECT_NE(help.find(name), std::string::npos) << name;
  // A tab has no fixed width on a terminal, which would make the length check below meaningless.
  EXPECT_EQ(help.find('\t'), std::string::npos);
  // Walks the text line by line: `end` is the next line break, and end - start is the length
  // without it. For "ab\ncd\n" the pairs are 0, 2 and 3, 5, both of length 2. At most 79
  // characters keep a line within an 80-column terminal. Text after the last line break is not
  // measured.
  for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
}

// The board house's limits: mm, or a length with its unit after it.
TEST(Options, LimitsInMmOrMil) {
  CommandLine line = ParseCommandLine({"p.bmp"});
  EXPECT_EQ(line.minFeatureMm, 0.15);
  EXPECT_EQ(line.minGapMm, 0.15);
  EXPECT_FALSE(line.strict);
  // Limits are stored in mm whatever unit was typed: 6 mil is 6 * 0.0254 = 0.1524 mm. Such a
  // conversion may round in the last bits, hence the comparison that tolerates a few units in the
  // last place.
  line = ParseCommandLine({"--min-feature", "6mil", "--min-gap=0.2mm", "--strict", "p.bmp"});
  ASSERT_EQ(line.action, Action::convert) << line.usageError;
  EXPECT_DOUBLE_EQ(line.minFeatureMm, 0.1524);
  EXPECT_DOUBLE_EQ(line.minGapMm, 0.2);
  EXPECT_TRUE(line.strict);
  // 0.01 inch is 0.01 * 25.4 = 0.254 mm and 150 mic is 150 / 1000 = 0.15 mm. The first entry
  // spells out the pair type from which the list's type is deduced.
  for (const auto& [given, mm] :
       {std::pair<const char*, double>{"0.01inch", 0.254}, {"150mic", 0.15}, {"0.2MM", 0.2}}) {
    line = ParseCommandLine({"--min-gap", given, "p.bmp"});
    ASSERT_EQ(line.action, Action::convert) << given << ": " << line.usageError;
    EXPECT_DOUBLE_EQ(line.minGapMm, mm) << given;
  }
  // Negative numbers, a unit without a number, plain words, a space before the unit and infinity
  // with or without a unit all get the same message.
  for (const char* refused : {"-1", "mm", "thin", "0.1 inch", "inf", "-2mil", "infmm"}) {
    line = ParseCommandLine({"--min-gap", refused, "p.bmp"});
    ASSERT_EQ(line.action, Action::usageError) << refused;
    EXPECT_EQ(line.usageError, std::string("pixtrace: --min-gap takes a length of 0 or more in mm "
                                           "(or with its unit after it: mil, inch or mic), not '") +
                                   refused + "'");
  }
  // A script sent to standard output could not be held back once the check fails, so the two
  // options exclude each other.
  line = ParseCommandLine({"--strict", "-o", "-", "p.bmp"});
  EXPECT_EQ(line.usageError, "pixtrace: --strict keeps a failing script back: not with --output -");
  // The limits count as conversion options too, although their fields always hold a value.
  line = ParseCommandLine({"--view", "a.scr", "--preview", "a.svg", "--min-feature", "1"});
  EXPECT_EQ(line.usageError,
            "pixtrace: --view draws an existing script: no conversion options with it");
}

}  // namespace
}  // namespace pixtrace
