// The settings dialog as a user answers it through a pipe: each path of
// the dialog, each replaced value, and what reaches the script.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"
#include "transcript.h"

namespace pixtrace::testing {
namespace {

// One run of the program: what is typed after the path, what must then appear on the screen, and
// what the script must contain. A new case needs no code of its own, only an entry in the list
// below.
struct DialogCase {
  const char* name;
  // Some questions take a single key and others a whole line, so "SJ2\n3\n16\n0\n" is key S, key
  // J, scale X 2, scale Y 3, layer 16 and filter 0. A bare newline accepts the default.
  std::string answers;              // after the path line
  // Each entry must match a whole line, and an empty string stands for a blank line. Other lines
  // may lie between two entries.
  std::vector<std::string> screen;  // lines the screen shows, in this order
  // Order does not count here, and an empty list asks nothing of the script.
  std::vector<std::string> script;  // lines "BMP.SCR" holds
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the struct's raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class Dialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(Dialog, ShowsAndWritesWhatTheAnswersSay) {
  const DialogCase& c = GetParam();
  TempFolder folder;
  folder.Write("pic.bmp",
               MakeBitmap({16, 4, 1, [](int col, int row) { return (col + row) % 3 == 0; }}));
  RunResult result = RunWithPipes(folder.path(), "pic.bmp\n" + c.answers);
  EXPECT_EQ(result.exitStatus, 0);
  // A run whose input ends at a question writes "end of input" to standard error, so this also
  // proves that the case answered everything it was asked.
  EXPECT_EQ(result.err, "");
  size_t at = 0;
  for (const std::string& line : c.screen) {
    size_t found = result.out.find("\n" + line + "\n", at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line;
    // The next search starts on the newline that ended this match, because adjacent lines share
    // it: a 2-character line found at 10 ends with the newline at 13. A repeated entry therefore
    // needs a further occurrence. After a miss the position stays put, so later entries are still
    // checked.
    if (found != std::string::npos) at = found + line.size() + 1;
  }
  std::string script = folder.Read("BMP.SCR");
  // Only the end of the line is anchored, by CR LF, so an entry may also match the tail of a
  // longer line.
  for (const std::string& line : c.script)
    EXPECT_NE(script.find(line + "\r\n"), std::string::npos) << "script lacks: " << line;
}

// The prompts stop where the typed answer is echoed, so cases append the echo. A refused key
// leaves the bare prompt: "xxs" gives it twice, then once with S.
const std::string kMode = "DPI oder Skalierungsfaktor / DPI OR scale factor [D]/S =";
// \x81 is u-umlaut in the DOS code page. A hex escape swallows all hex digits after it, so a
// literal must be split where the next letter is one of a to f, as before "berlauf" below.
const std::string kGrid =
    "Defaultwert [Mil ] f\x81r Grid benutzen / use [Mil ] as default for grid [J]/N ";
const std::string kLayer = "EAGLE-Ziel-Layer? / EAGLE destination layer? =";
const std::string kFilter = "Wert (hex) f\x81r Farbfilter / value (hex) for color filter =$";

// The numbers follow from the answers: at 600 DPI the grid is 1/600 = 0.001667 inch and the width
// a quarter of it, 0.000417. With scales 2 and 3 both values follow X, giving 2.0 and 0.5. Case
// names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    E2e, Dialog,
    ::testing::Values(
        DialogCase{"EnterEverywhereIs600Dpi",
                   "\n\n\n\n",
                   {kMode + "D", "DPI? =", " 600 ", kLayer,
                    "Ung\x81ltige Layernummer / false layer number. Default layer = 198  is set.",
                    kFilter},
                   {"Grid INCH;", "Grid      0.001667 ON;", "CHANGE WIDTH      0.000417;",
                    "LAYER  198  BMP198;", "CHANGE LAYER  198 ;"}},
        DialogCase{"Resolution300",
                   "D300\n16\n0\n",
                   {kMode + "D", "DPI? =300", kLayer + "16"},
                   {"Grid INCH;", "Grid      0.003333 ON;", "CHANGE LAYER  16 ;"}},
        DialogCase{"NegativeResolution",
                   "d-300\n16\n0\n",
                   {"DPI? =-300"},
                   {"Grid     -0.003333 ON;", "CHANGE WIDTH     -0.000833;"}},
        DialogCase{"RefusedKeysThenScales",
                   "xxsJ0.5\n\n16\n0\n",
                   {kMode, kMode, kMode + "S", kGrid + "J",
                    "Skalierungsfaktor X       / scale factor X = 0.5", "X= .5         Y= .5 "},
                   {"Grid Mil ;", "Grid      0.500000 ON;", "CHANGE WIDTH      0.125000;"}},
        DialogCase{"UnitFromTheList",
                   "SN2\n\n16\n0\n",
                   {kGrid + "N", "MIC  = 1 ", "MM   = 2 ", "MIL  = 3 ", "INCH = 4 ",
                    "Welches Grid soll es denn sein? / which grid do you want? =MM  ", ""},
                   {"Grid MM  ;", "Grid      1.000000 ON;"}},
        DialogCase{
            "FalseUnit",
            "Sn5\n\n16\n0\n",
            {"Welches Grid soll es denn sein? / which grid do you want? =",
             "Falscher Wert eingegeben! / false value!", "setze Grid auf / set Grid to Mil .", ""},
            {"Grid Mil ;"}},
        DialogCase{"EnterAtTheUnitQuestion",
                   "S\r\n\n\n16\n0\n",
                   {kGrid, "", "X= 1          Y= 1 "},
                   {"Grid Mil ;"}},
        DialogCase{"ScaleYOfItsOwn",
                   "SJ2\n3\n16\n0\n",
                   {"X= 2          Y= 3 "},
                   {"Grid      2.000000 ON;", "CHANGE WIDTH      0.500000;"}},
        DialogCase{"Layer199Becomes200",
                   "SJ\n\n199\n0\n",
                   {kLayer + "199", ""},
                   {"LAYER  200  BMP200;", "CHANGE LAYER  200 ;", "SET FILL_LAYER  200 10;"}},
        DialogCase{"LayerOverflowIsAskedAgain",
                   "SJ\n\n40000\n255\n0\n",
                   {kLayer + "40000", "",
                    "\x9A"
                    "berlauf",
                    "Korrigieren Sie die Eingabe", kLayer + "255"},
                   {"LAYER  255  BMP255;"}},
        DialogCase{"InvalidLayerIsAskedAgain",
                   "SJ\n\n12abc\n1,5\n99\n0\n",
                   {kLayer + "12abc", "", "Korrigieren Sie die Eingabe", kLayer + "1,5", "",
                    "Korrigieren Sie die Eingabe", kLayer + "99"},
                   {"CHANGE LAYER  99 ;"}},
        DialogCase{"FilterOutOfRange",
                   "SJ\n\n16\nFFFF\n",
                   {kFilter + "FFFF",
                    "Ung\x81ltiger Wert f\x81r Farbfilter / false value for color filter.",
                    "Default =  0 "},
                   {"CHANGE LAYER  16 ;"}},
        DialogCase{"FilterHexDigitsUpToTheFirstOther",
                   "SJ\n\n16\n1G\n",
                   {kFilter + "1G", "",
                    "Es wurde die Farbe $1 ausgefiltert / color $1 has been filtered."},
                   {}},
        DialogCase{"FilterWithPlusSign",
                   "SJ\n\n16\n+FF\n",
                   {"Es wurde die Farbe $FF ausgefiltert / color $FF has been filtered."},
                   {}}),
    [](const auto& test) { return std::string(test.param.name); });

// The colour report for 2, 16 and 256 colours: one table row of sixteen
// cells, or sixteen rows labelled 0 to F0.
struct ReportCase {
  const char* name;
  int bits;
  // Table rows of sixteen cells: 2 and 16 colours fit in one, 256 need 16. The label list in the
  // test holds no more than 16.
  int rows;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class Report : public ::testing::TestWithParam<ReportCase> {};

TEST_P(Report, ShowsOneRowPerSixteenValues) {
  const ReportCase& c = GetParam();
  TempFolder folder;
  // Every value of the depth once per row, 16 rows.
  int colors = 1 << c.bits;
  // The pixel value is the column number, so the width must equal the number of colours. Each
  // value then occurs 16 times, the count expected in the cells below.
  folder.Write("pic.bmp", MakeBitmap({colors, 16, c.bits, [](int col, int) { return col; }}));
  RunResult result = RunWithPipes(folder.path(), "pic.bmp\nSJ\n\n16\n1\n");
  EXPECT_EQ(result.exitStatus, 0);
  std::vector<std::string> lines = Lines(result.out, "\n");
  auto heading =
      std::find(lines.begin(), lines.end(),
                " $       0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F");
  // This must stop the test, since the heading is the anchor from which all later lines are
  // counted.
  ASSERT_NE(heading, lines.end());
  const char* labels[] = {"0    -", "10   -", "20   -", "30   -", "40   -", "50   -",
                          "60   -", "70   -", "80   -", "90   -", "A0   -", "B0   -",
                          "C0   -", "D0   -", "E0   -", "F0   -"};
  for (int row = 0; row < c.rows; ++row) {
    const std::string& line = *(heading + 1 + row);
    EXPECT_EQ(line.substr(0, 6), labels[row]);
    // Six characters of label plus sixteen cells of four make 70.
    EXPECT_EQ(line.size(), 70u) << line;
  }
  std::string used = std::to_string(colors);
  // The total follows the last row directly. Its text takes 32 characters and the number is
  // right-aligned in three, so 2 is padded with two spaces and 256 with none.
  EXPECT_EQ((heading + 1 + c.rows)->substr(0, 35),
            "Benutzte Farben / used colors = " + std::string(3 - used.size(), ' ') + used);
  // Without fill slots every value's cell shows its 16 pixels.
  if (c.bits > 1) {
    // The filter answer was 1, yet the cell of colour 1 must still show its 16 pixels. With 256
    // colours only the first row's cells are compared.
    EXPECT_EQ((heading + 1)->substr(6), std::string("  16  16  16  16  16  16  16  16"
                                                    "  16  16  16  16  16  16  16  16"));
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, Report,
                         ::testing::Values(ReportCase{"TwoColours", 1, 1},
                                           ReportCase{"SixteenColours", 4, 1},
                                           ReportCase{"TwoHundredFiftySixColours", 8, 16}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace pixtrace::testing
