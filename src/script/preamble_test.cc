/*
 * Compares what WritePreamble and WriteClosing put in the script, byte for byte, with lines
 * spelled out here. Each table row supplies a unit, a scale and a layer, which the parameterized
 * test stores in the fixture's state before it calls WritePreamble. The closing lines need no
 * settings and have a test of their own.
 */
#include "script/preamble.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/script_fixture.h"

namespace pixtrace {
namespace {

using test::CrLfLines;

// The expected lines carry no line ends, as CrLfLines supplies them. The wire width has no field
// because the test derives it from scaleX.
struct PreambleCase {
  const char* name;
  std::string gridUnit;
  float scaleX;
  int16_t layer;
  std::vector<std::string> lines;
};

// Layers 99 and 100 sit on either side of the limit for the LAYER line. A scale of 1/600 shows
// rounding to six decimals: 0.0016667 becomes 0.001667. 4000000 has seven digits for six places,
// so a % and the whole number are expected, and the text after it moves right.
const PreambleCase kPreambles[] = {
    {"layer 198, the worked example",
     "Mil ",
     1.0f,
     198,
     {"Grid Mil ;", "Grid      1.000000 ON;", "CHANGE WIDTH      0.250000;", "SET WIRE_STYLE 2;",
      "LAYER  198  BMP198;", "CHANGE LAYER  198 ;", "SET FILL_LAYER  198 10;",
      "SET UNDO_LOG OFF;"}},
    {"layer 16 has no LAYER line",
     "Mil ",
     1.0f,
     16,
     {"Grid Mil ;", "Grid      1.000000 ON;", "CHANGE WIDTH      0.250000;", "SET WIRE_STYLE 2;",
      "CHANGE LAYER  16 ;", "SET FILL_LAYER  16 10;", "SET UNDO_LOG OFF;"}},
    {"layer 99 has no LAYER line",
     "Mil ",
     1.0f,
     99,
     {"Grid Mil ;", "Grid      1.000000 ON;", "CHANGE WIDTH      0.250000;", "SET WIRE_STYLE 2;",
      "CHANGE LAYER  99 ;", "SET FILL_LAYER  99 10;", "SET UNDO_LOG OFF;"}},
    {"layer 100 is defined by name",
     "Mil ",
     1.0f,
     100,
     {"Grid Mil ;", "Grid      1.000000 ON;", "CHANGE WIDTH      0.250000;", "SET WIRE_STYLE 2;",
      "LAYER  100  BMP100;", "CHANGE LAYER  100 ;", "SET FILL_LAYER  100 10;",
      "SET UNDO_LOG OFF;"}},
    {"layer 255",
     "Mil ",
     1.0f,
     255,
     {"Grid Mil ;", "Grid      1.000000 ON;", "CHANGE WIDTH      0.250000;", "SET WIRE_STYLE 2;",
      "LAYER  255  BMP255;", "CHANGE LAYER  255 ;", "SET FILL_LAYER  255 10;",
      "SET UNDO_LOG OFF;"}},
    {"unit MM keeps its blanks",
     "MM  ",
     1.0f,
     16,
     {"Grid MM  ;", "Grid      1.000000 ON;", "CHANGE WIDTH      0.250000;", "SET WIRE_STYLE 2;",
      "CHANGE LAYER  16 ;", "SET FILL_LAYER  16 10;", "SET UNDO_LOG OFF;"}},
    {"unit INCH",
     "INCH",
     1.0f,
     16,
     {"Grid INCH;", "Grid      1.000000 ON;", "CHANGE WIDTH      0.250000;", "SET WIRE_STYLE 2;",
      "CHANGE LAYER  16 ;", "SET FILL_LAYER  16 10;", "SET UNDO_LOG OFF;"}},
    {"scale 1/600",
     "INCH",
     1.0f / 600.0f,
     16,
     {"Grid INCH;", "Grid      0.001667 ON;", "CHANGE WIDTH      0.000417;", "SET WIRE_STYLE 2;",
      "CHANGE LAYER  16 ;", "SET FILL_LAYER  16 10;", "SET UNDO_LOG OFF;"}},
    {"a scale too wide for its field pushes the line on",
     "Mil ",
     4000000.0f,
     16,
     {"Grid Mil ;", "Grid %4000000.000000 ON;", "CHANGE WIDTH %1000000.000000;",
      "SET WIRE_STYLE 2;", "CHANGE LAYER  16 ;", "SET FILL_LAYER  16 10;", "SET UNDO_LOG OFF;"}},
};

// ScriptFixture also serves the plain TEST_F below, so the parameter interface is added here.
class PreambleTest : public test::ScriptFixture,
                     public ::testing::WithParamInterface<PreambleCase> {};

TEST_P(PreambleTest, WritesItsLinesByteForByte) {
  const PreambleCase& c = GetParam();
  state.unitNames.entry[0] = c.gridUnit;
  state.settings.scaleX = c.scaleX;
  // A quarter of the scale makes one column drive both number fields: 1 gives 0.250000, and
  // 4000000 gives 1000000, which overflows its field too.
  state.settings.wireWidth = c.scaleX / 4;
  state.settings.layer = c.layer;
  WritePreamble(state.scriptFile, state.settings, state.unitNames);
  EXPECT_EQ(Script(), CrLfLines(c.lines));
}

INSTANTIATE_TEST_SUITE_P(Layers, PreambleTest, ::testing::ValuesIn(kPreambles),
                         [](const auto& test) {
                           // GoogleTest accepts only letters, digits and underscores here, and the
                           // names must be unique: "scale 1/600" becomes scale_1_600. Two case
                           // names that differ only in punctuation would collide.
                           std::string name;
                           for (char ch : std::string(test.param.name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

using ClosingTest = test::ScriptFixture;

TEST_F(ClosingTest, WritesTwoLinesAndLeavesTheFileOpen) {
  WriteClosing(state.scriptFile);
  // Checked before Script() is called, so the result depends on WriteClosing alone.
  EXPECT_TRUE(state.scriptFile.isOpen());
  EXPECT_EQ(Script(), CrLfLines({"SET UNDO_LOG ON;", "WINDOW FIT;"}));
}

}  // namespace
}  // namespace pixtrace
