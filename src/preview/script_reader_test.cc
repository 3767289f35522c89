/*
 * Runs whole scripts, held as text, through ReadScript and checks the shapes drawn, the tally of
 * lines and commands, or the line and message of the fault thrown. Read puts the text into a fake
 * platform's file and hands the shapes to a Shapes sink, which turns each into a short string, so
 * an expected drawing is a plain list in drawing order. FaultOf runs scripts that must be refused
 * and gives the fault back as a value. The larger tests walk a table of scripts and expectations.
 */
#include "preview/script_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/platform-fake.h"
#include "preview/line_reader.h"
#include "preview/script_fault.h"

namespace pixtrace {
namespace {

// The shapes a script drew, one text each.
class Shapes : public ScriptSink {
 public:
  // A rectangle on layer 198 becomes "R198 -0.5 0.5 1.5 1.5", its corners as the sink received
  // them, so a test also sees whether they were put in ascending order.
  void Rect(const ScriptRect& r) override {
    drawn.push_back("R" + std::to_string(r.layer) + " " + N(r.x1) + " " + N(r.y1) + " " + N(r.x2) +
                    " " + N(r.y2));
  }
  void Circle(const ScriptCircle& c) override {
    drawn.push_back("C" + std::to_string(c.layer) + " " + N(c.x) + " " + N(c.y) + " r" +
                    N(c.radius) + " w" + N(c.width));
  }
  void Wire(const ScriptWire& w) override {
    std::string text = "W" + std::to_string(w.layer) + " w" + N(w.width);
    for (const ScriptPoint& p : w.points) text += " " + N(p.x) + "," + N(p.y);
    drawn.push_back(text);
  }
  std::vector<std::string> drawn;

 private:
  static std::string N(double v) {
    char text[32];
    // Six significant digits hide the rounding residue of unit conversions, so 0.254 mm drawn in
    // mil compares as 10. By the same rule -12345.000001 prints as -12345.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
};

ScriptTally Read(const std::string& script, Shapes& shapes) {
  FakePlatform fake;
  fake.files["T.SCR"] = script;
  ErrorNumber error{};
  auto file = fake.OpenInput("T.SCR", error);
  return ReadScript(*file, shapes);
}

ScriptFault FaultOf(const std::string& script) {
  Shapes shapes;
  try {
    Read(script, shapes);
  } catch (const ScriptFault& fault) {
    return fault;
  }
  return {0, "no fault"};
}

// A script as the program writes it, in whole-image mode: two runs and
// their contour.
const char kProgramScript[] =
    "Grid Mil ;\r\n"
    "Grid      1.000000 ON;\r\n"
    "CHANGE WIDTH      0.250000;\r\n"
    "SET WIRE_STYLE 2;\r\n"
    "LAYER  198  BMP198;\r\n"
    "CHANGE LAYER  198 ;\r\n"
    "SET FILL_LAYER  198 10;\r\n"
    "SET UNDO_LOG OFF;\r\n"
    "RECT (    -0.500000      0.500000) (     1.500000       1.500000);\r\n"
    "RECT (     2.500000      0.500000) (     3.500000       1.500000);\r\n"
    "WINDOW FIT;\r\n"
    "LAYER 199 Contour;\r\n"
    "DISPLAY NONE 199;\r\n"
    "CHANGE LAYER 199;\r\n"
    "CHANGE WIDTH 0;\r\n"
    "CIRCLE (     0.000000      1.000000) (     0.000000      1.500000);\r\n"
    "SET UNDO_LOG ON;\r\n"
    "WINDOW FIT;\r\n";

TEST(ReadScript, ReadsTheProgramsOwnScript) {
  Shapes shapes;
  // Each of the 18 lines holds one command, hence the two equal counts. SET, WINDOW and DISPLAY
  // draw nothing yet are not tallied as skipped. The circle's radius is the distance between its
  // two points, 1.5 - 1 = 0.5, and its width is 0 because the later CHANGE WIDTH 0 replaces 0.25.
  const ScriptTally tally = Read(kProgramScript, shapes);
  EXPECT_EQ(shapes.drawn, (std::vector<std::string>{"R198 -0.5 0.5 1.5 1.5", "R198 2.5 0.5 3.5 1.5",
                                                    "C199 0 1 r0.5 w0"}));
  EXPECT_EQ(tally.unit, GridUnit::mil);
  EXPECT_EQ(tally.lines, 18);
  EXPECT_EQ(tally.commands, 18);
  EXPECT_TRUE(tally.skipped.empty());
}

// Scripts written by hand in the same commands: what each one draws.
TEST(ReadScript, ReadsTheEditorsSpellings) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> drawn;
  };
  const Case cases[] = {
      {"any case, abbreviated",
       "grid mm;\ncha lay 16;\nrec (0 0) (2 1);\ncirc (1 1) (1 2);\n",
       {"R16 0 0 2 1", "C16 1 1 r1 w0"}},
      {"several commands on a line, ; at the end or not needed twice",
       "GRID MM; RECT (0 0)(1 1);RECT (1 0) (2 1); ;\n",
       {"R1 0 0 1 1", "R1 1 0 2 1"}},
      {"LF and CR LF alike, last line without its end",
       "GRID MM;\r\nRECT (0 0) (1 1);\nRECT (1 1) (2 2);",
       {"R1 0 0 1 1", "R1 1 1 2 2"}},
      {"comments and blank lines",
       "# made by hand\n\n   # indented\nGRID MM;\n\t\nRECT (0 0) (1 1);\n",
       {"R1 0 0 1 1"}},
      {"corners in any order", "GRID MM;\nRECT (3 4) (1 2);\n", {"R1 1 2 3 4"}},
      {"signs and points in numbers",
       "GRID MM;\nRECT (-.5 +1.) (0.25 -2);\n",
       {"R1 -0.5 -2 0.25 1"}},
      {"a later unit is converted into the first shape's",
       "GRID INCH;\nRECT (0 0) (1 1);\nGRID MIL;\nRECT (0 0) (500 1000);\n",
       {"R1 0 0 1 1", "R1 0 0 0.5 1"}},
      {"no GRID: a new board's inch", "RECT (0 0) (1 1);\n", {"R1 0 0 1 1"}},
      {"layers by number and by name",
       "GRID MM;\nLAYER 120 Logo;\nRECT (0 0) (1 1);\nLAYER Top;\n"
       "RECT (0 0) (1 1);\nCHANGE LAYER logo;\nRECT (0 0) (1 1);\nLAYER 21;\nRECT (0 0) (1 1);\n",
       {"R120 0 0 1 1", "R1 0 0 1 1", "R120 0 0 1 1", "R21 0 0 1 1"}},
      {"circle widths: CHANGE WIDTH, or given, kept across units",
       "GRID MM;\nCHANGE WIDTH 0.5;\nCIRCLE (0 0) (3 4);\nCIRCLE 1 (0 0) (1 0);\nGRID MIC;\nRECT "
       "(0 0) (1 1);\n"
       "CIRCLE (0 0) (1000 0);\n",
       {"C1 0 0 r5 w0.5", "C1 0 0 r1 w1", "R1 0 0 0.001 0.001", "C1 0 0 r1 w0.5"}},
      {"other settings change nothing drawn",
       "GRID MM 0.5 2 ON DOTS;\nSET FILL_LAYER 1 10;\nCHANGE FONT VECTOR;\n"
       "WINDOW (0 0) (5 5);\nDISPLAY NONE 1 -21;\nLAYER ?? 16;\nLAYER -120;\nRECT (0 0) (1 1);\n",
       {"R16 0 0 1 1"}},
  };
  for (const Case& c : cases) {
    Shapes shapes;
    Read(c.script, shapes);
    EXPECT_EQ(shapes.drawn, c.drawn) << c.name;
  }
}

// The program's own lines are read by their fixed fields; the same shapes
// written another way go the general way and must come out the same.
TEST(ReadScript, FixedFieldLinesDrawAsTheSameLinesByHand) {
  // Pairs line by line with byHand below, so a line added to one needs its partner at the same
  // place in the other. The lines cover minus zero, fields filled to all 13 characters and corners
  // in descending order.
  const std::string fixed =
      "GRID MM;\n"
      "RECT (    -0.500000      0.500000) (     1.500000       1.500000);\n"
      "RECT (123456.500000 -12345.000001) (     0.000001       0.000000);\r\n"
      "RECT (    -0.000000     10.250000) (     7.125000      -3.000000);\n"
      "CIRCLE (     3.000000      5.000000) (     3.000000      5.500000);\n"
      "CIRCLE (    -2.000000   -999.999999) (     1.000000    -995.999999);\n"
      "RECT (     1.500000      1.500000)(     4.500000      2.500000);\n";
  const std::string byHand =
      "GRID MM;\n"
      "RECT (-0.5 0.5) (1.5 1.5);\n"
      "RECT (123456.5 -12345.000001) (0.000001 0);\n"
      "rect (-0 10.25)(7.125 -3);\n"
      "CIRCLE (3 5) (3 5.5);\n"
      "CIRCLE ( -2.000000 -999.999999 ) ( 1 -995.999999 ) ;\n"
      "RECT (1.5 1.5)(4.5 2.5);\n";
  Shapes a, b;
  Read(fixed, a);
  Read(byHand, b);
  // Without this count two empty lists would also compare equal.
  ASSERT_EQ(a.drawn.size(), 6u);
  EXPECT_EQ(a.drawn, b.drawn);
  // Fields that are not the program's form are still read, or refused, the
  // general way.
  EXPECT_EQ(
      FaultOf("RECT (%1234567.500000      0.500000) (     1.500000       1.500000);\n").message,
      "'%1234567.500000' is a number too wide for its field, not a coordinate");
  EXPECT_EQ(
      FaultOf("RECT (     1 2.500000      0.500000) (     1.500000       1.500000);\n").message,
      "RECT wants a point of two numbers (x y)");
  EXPECT_EQ(
      FaultOf("RECT (     1-2.500000      0.500000) (     1.500000       1.500000);\n").message,
      "'1-2.500000' is not a number");
  // The second field fills all its 13 characters, and with no blank before it the two run together
  // into one word with two decimal points.
  EXPECT_EQ(FaultOf("RECT (     1.500000123456.500000)(     4.500000      2.500000);\n").message,
            "'1.500000123456.500000' is not a number");
  // 9000 inch is 228600 mm, past the limit: the range check holds for a well-formed fixed field
  // too, and the message quotes the number without its padding.
  EXPECT_EQ(FaultOf("RECT (  9000.000000      0.500000) (     1.500000       1.500000);\n").message,
            "'9000.000000' inch is beyond the editor's range of 214748 mm");
}

TEST(ReadScript, CountsAndNamesTheCommandsItSkips) {
  Shapes shapes;
  // The ';' inside the quotes does not end TEXT, so there are five commands, not six, and the
  // abbreviation mov is counted under the full name MOVE.
  const ScriptTally tally =
      Read("GRID MM;\nMOVE (1 1) (2 2);\nTEXT 'a;b' (1 1);\nmov (0 0) (1 1);\nRECT (0 0) (1 1);\n",
           shapes);
  EXPECT_EQ(shapes.drawn.size(), 1u);
  EXPECT_EQ(tally.commands, 5);
  EXPECT_EQ(SkippedCommandsLine(tally),
            "skipped 3 commands that draw nothing here: MOVE 2, TEXT 1");
  Shapes one;
  EXPECT_EQ(SkippedCommandsLine(Read("FOO;\n", one)),
            "skipped 1 command that draws nothing here: FOO 1");
}

// A command word the reader does not know is skipped and counted under its
// name in upper case, whatever its case.
TEST(ReadScript, SkipsCommandsItDoesNotKnow) {
  Shapes shapes;
  // Six commands: GRID, RECT and four skipped ones. The FOO on the comment line is not counted,
  // foo adds to FOO, and the ';' in Frob's quotes does not end it.
  const ScriptTally tally = Read(
      "GRID MM;\nFOO (1 1);\nRECT (0 0) (1 1); Frob 'x;y'; foo;\n# FOO\nMOVE (0 0);\n", shapes);
  EXPECT_EQ(shapes.drawn.size(), 1u);
  EXPECT_EQ(tally.commands, 6);
  EXPECT_EQ(SkippedCommandsLine(tally),
            "skipped 4 commands that draw nothing here: FOO 2, FROB 1, MOVE 1");
}

// However many names a script makes up, the tally keeps a bounded number of
// them and counts the rest together.
TEST(ReadScript, KeepsABoundedNumberOfSkippedNames) {
  // 150 names, QAA to QFT, 50 more than the tally keeps. They are made of letters alone, since an
  // unknown word with a digit in it is a fault and not skipped.
  const int names = static_cast<int>(ScriptTally::kMostSkippedNames) + 50;
  std::string script;
  for (int i = 0; i < names; ++i)
    script += std::string("Q") + char('A' + i / 26) + char('A' + i % 26) + ";\n";
  // The right side is evaluated before the append, so the last five characters are still the
  // loop's final command, QFT with its ';' and line end.
  script += "QAA;\n" + script.substr(script.size() - 5);  // one kept name, one of the rest
  Shapes shapes;
  const ScriptTally tally = Read(script, shapes);
  EXPECT_EQ(tally.skipped.size(), ScriptTally::kMostSkippedNames);
  EXPECT_EQ(tally.skipped.front(), (std::pair<std::string, int64_t>{"QAA", 2}));
  // The 50 names past the limit count once each and the repeated QFT once more, which makes 51.
  // QAA, met first and again at the end, has 2; with the other 99 kept names that adds up to the
  // 152 commands of the summary line.
  EXPECT_EQ(tally.otherSkipped, 51);
  const std::string line = SkippedCommandsLine(tally);
  EXPECT_EQ(line.rfind("skipped " + std::to_string(names + 2) + " commands", 0), 0u) << line;
  EXPECT_TRUE(line.ends_with(", others 51")) << line;
}

// Bad scripts: the line named and the message.
TEST(ReadScript, RefusesBadScriptsNamingTheLine) {
  struct Case {
    std::string script;
    int64_t line;
    std::string message;
  };
  const Case cases[] = {
      {"", 1, "the script is empty"},
      {"GRID MM;\nRECT (0 0) (1 1)\n", 2, "the command has no ';' at its end"},
      {"RECT (0 0)\n(1 1);\n", 1, "the command has no ';' at its end"},
      {std::string("BM\x36\x00\x00\x00", 6), 1,
       "byte 0x00 is not text of a script (is this a script?)"},
      {"GRID MM;\nRECT (\x7f 0) (1 1);\n", 2,
       "byte 0x7F is not text of a script (is this a script?)"},
      {"GRID MM;\nRECT (\xc3\xa4 0) (1 1);\n", 2,
       "byte 0xC3 is not text of a script (is this a script?)"},
      {"RECT (%1e+06 0) (1 1);\n", 1,
       "'%1e+06' is a number too wide for its field, not a coordinate"},
      {"RECT (1e+06 0) (1 1);\n", 1, "'1e+06' is not a number"},
      {"RECT (1.2.3 0) (1 1);\n", 1, "'1.2.3' is not a number"},
      {"RECT (- 0) (1 1);\n", 1, "'-' is not a number"},
      {"RECT (nan 0) (1 1);\n", 1, "'nan' is not a number"},
      {"RECT (9000 0) (1 1);\n", 1, "'9000' inch is beyond the editor's range of 214748 mm"},
      {"GRID MIC;\nRECT (0 -214748001) (1 1);\n", 2,
       "'-214748001' mic is beyond the editor's range of 214748 mm"},
      {"FOO_BAR (1 1);\n", 1, "unknown command 'FOO_BAR'"},
      {"FOO2 (1 1);\n", 1, "unknown command 'FOO2'"},
      {std::string(33, 'X') + ";\n", 1, "unknown command '" + std::string(33, 'X') + "'"},
      {"GRID MM;\nFOO (1 1)\n", 2, "the command has no ';' at its end"},
      {"FOO \x01;\n", 1, "byte 0x01 is not text of a script (is this a script?)"},
      {"G MM;\n", 1, "'G' is short for more than one command"},
      {"(1 1);\n", 1, "a command must begin with its name, not with '('"},
      {"CHANGE LAYER 0;\n", 1, "there is no layer '0' (layers are 1 to 255)"},
      {"CHANGE LAYER 256;\n", 1, "there is no layer '256' (layers are 1 to 255)"},
      {"LAYER 1.5;\n", 1, "there is no layer '1.5' (layers are 1 to 255)"},
      {"LAYER Nowhere;\n", 1, "there is no layer named 'Nowhere'"},
      {"CHANGE COLOUR 3;\n", 1, "CHANGE cannot change 'COLOUR'"},
      {"CHANGE WIDTH -1;\n", 1, "a line width cannot be negative: '-1'"},
      {"CIRCLE -1 (0 0) (1 0);\n", 1, "a line width cannot be negative: '-1'"},
      {"GRID FURLONG;\n", 1, "GRID does not take 'FURLONG'"},
      {"GRID MI;\n", 1, "GRID does not take 'MI'"},
      {"RECT (1 2 3) (1 1);\n", 1, "RECT wants a point of two numbers (x y)"},
      {"RECT (1) (1 1);\n", 1, "RECT wants a point of two numbers (x y)"},
      {"RECT R90 (0 0) (1 1);\n", 1, "RECT wants a point (x y), not 'R90'"},
      {"RECT (0 0) (1 1) (2 2);\n", 1, "RECT does not take '(' here"},
      {"CIRCLE (0 0);\n", 1, "CIRCLE wants a point (x y), not ';'"},
      {"WIRE (0 0);\n", 1, "WIRE wants two or more points (x y)"},
      {"WIRE 0;\n", 1, "WIRE wants two or more points (x y)"},
      {"WIRE -1 (0 0) (1 1);\n", 1, "a line width cannot be negative: '-1'"},
      {"WIRE (0 0) (1)\n", 1, "WIRE wants a point of two numbers (x y)"},
      {"WIRE (0 0) (1 1)\n", 1, "the command has no ';' at its end"},
      {"TEXT 'open;\n", 1, "a text in quotes is not closed on its line"},
      {"GRID MM;\n\n# fine\nRECT (0 0);\n", 4, "RECT wants a point (x y), not ';'"},
      {std::string(LineReader::kLongestLine + 1, ' ') + ";\n", 1,
       "the line is longer than 2097152 characters"},
  };
  for (const Case& c : cases) {
    const ScriptFault fault = FaultOf(c.script);
    // Only the first 40 characters go into a failure's text, since the longest script here runs
    // past two million.
    EXPECT_EQ(fault.line, c.line) << c.script.substr(0, 40);
    EXPECT_EQ(fault.message, c.message) << c.script.substr(0, 40);
  }
}

// WIRE with an optional width and two or more points, as the program's
// wire contour writes it and as written by hand; the width by default the
// current one, the points in the drawing's unit. Wires of forms the
// preview does not draw (a signal's name, ROUND, arcs) are skipped and
// counted.
TEST(ReadScript, ReadsWires) {
  Shapes shapes;
  // The first wire fixes mil as the drawing's unit, so the later one in mm is converted: its width
  // of 0.0254 mm is 1 mil and its end at 0.254 mm is 10. CHANGE WIDTH 2 serves the wire that gives
  // no width of its own.
  const ScriptTally tally = Read(
      "Grid Mil ;\r\n"
      "LAYER 199 Contour;\r\n"
      "WIRE 0 (    -0.500000      2.500000) (     1.500000      2.500000) (     1.500000     "
      "-0.500000) (    -0.500000      2.500000);\r\n"
      "CHANGE WIDTH 2;\n"
      "wire (0 0) (1 1);\n"
      "GRID MM;\n"
      "WIRE 0.0254 (0 0) (0.254 0);\n"
      "WIRE 'GND' (0 0) (1 1);\n"
      "WIRE ROUND (0 0) (1 1);\n"
      "WIRE (0 0) +90 (1 1);\n",
      shapes);
  EXPECT_EQ(shapes.drawn, (std::vector<std::string>{"W199 w0 -0.5,2.5 1.5,2.5 1.5,-0.5 -0.5,2.5",
                                                    "W199 w2 0,0 1,1", "W199 w1 0,0 10,0"}));
  EXPECT_EQ(SkippedCommandsLine(tally), "skipped 3 commands that draw nothing here: WIRE 3");
}

}  // namespace
}  // namespace pixtrace
