/*
 * Checks WriteRowRects in two ways: against lines spelled out by hand, and against a second scan
 * that reads cell by cell and writes each piece through WriteFormatted. The fixture puts cells,
 * width and scales into the run state, WriteRow sends one row to the open script, and Script()
 * closes that script and returns its text, so a test reads it after its last write. Tests that use
 * the second scan let it write "EXPECTED.SCR" on the same fake platform and close that file before
 * the two texts are compared.
 */
#include "script/row_rects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/script_fixture.h"
#include "text/number_format.h"
#include "text/text_writer.h"

namespace pixtrace {
namespace {

using test::CrLfLines;
using test::ErrorOf;

// Tests that skip SetScales but compare coordinates rely on the settings starting at scale 1 in
// both directions.
class RowRectsTest : public test::ScriptFixture {
 protected:
  // A grid of rows 0..lastRow with `cells` in row `row`, columns from 0,
  // and the picture width.
  void SetRow(int32_t row, const std::vector<int>& cells, int32_t width, int32_t lastRow = 2,
              int32_t lastColumn = -1) {
    // By default the grid gets one column more than there are cells: seven cells give columns
    // 0..7. A width equal to the number of cells then stays inside the grid, and only a test that
    // passes lastColumn can put the width beyond it.
    if (lastColumn < 0) lastColumn = static_cast<int32_t>(cells.size());
    state.markGrid.Create(lastRow, lastColumn);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      state.markGrid.Set(row, static_cast<int32_t>(c), static_cast<MarkGrid::Cell>(cells[c]));
    }
    // The width is independent of the number of cells. With width 3 over the seven cells 0 1 1 1 1
    // 0 1, the run is closed at 2.5 and the later cells play no part.
    state.geometry.width = width;
  }
  void SetScales(float scaleX, float scaleY) {
    state.settings.scaleX = scaleX;
    state.settings.scaleY = scaleY;
  }
  // WriteRowRects through the lines of an attempt of the settings' scales.
  void WriteRow(int32_t gridRow, int32_t rowNumber, const RectTexts& texts) {
    // The scales are handed over here, so SetScales has to come before WriteRow. Repeated calls
    // append to the same open script, each through its own RectLines.
    RectLines lines(state.scriptFile, texts, state.settings.scaleX, state.settings.scaleY, {});
    WriteRowRects(lines, state.markGrid, gridRow, state.geometry.width, rowNumber);
  }
};

// The expected lines stand without CR LF, one per run, and both lists are empty where nothing is
// to be written. The two lists differ only in the blanks around the numbers.
struct RowCase {
  const char* name;
  float scaleX, scaleY;
  int32_t width;
  int32_t gridRow, rowNumber;
  std::vector<int> cells;
  std::vector<std::string> wholeImage;  // the lines with each set of texts
  std::vector<std::string> lineByLine;
};

// A run over columns first..last gives X from (first - 0.5) * scaleX to (last + 0.5) * scaleX, and
// Y from (rowNumber - 0.5) * scaleY to (rowNumber + 0.5) * scaleY. Columns 1..2 of row 2 at scale
// 2 thus give X 1 to 5 and Y 3 to 5. The names must stay distinct after their blanks and signs
// become underscores, since they turn into test names.
const RowCase kRows[] = {
    {"run over columns 2..4 of row 1",
     1,
     1,
     7,
     1,
     1,
     {0, 0, 1, 1, 1, 0, 0},
     {"RECT (     1.500000      0.500000) (     4.500000       1.500000);"},
     {"RECT (     1.500000     0.500000)(     4.500000     1.500000);"}},
    {"the same run in row 2",
     1,
     1,
     7,
     2,
     2,
     {0, 0, 1, 1, 1, 0, 0},
     {"RECT (     1.500000      1.500000) (     4.500000       2.500000);"},
     {"RECT (     1.500000     1.500000)(     4.500000     2.500000);"}},
    {"two runs at scale 2, the last closed at the width",
     2,
     2,
     6,
     2,
     2,
     {0, 1, 1, 0, 0, 1},
     {"RECT (     1.000000      3.000000) (     5.000000       5.000000);",
      "RECT (     9.000000      3.000000) (    11.000000       5.000000);"},
     {"RECT (     1.000000     3.000000)(     5.000000     5.000000);",
      "RECT (     9.000000     3.000000)(    11.000000     5.000000);"}},
    {"a run from column 0 starts left of 0",
     1,
     1,
     4,
     1,
     1,
     {1, 1, 0, 0},
     {"RECT (    -0.500000      0.500000) (     1.500000       1.500000);"},
     {"RECT (    -0.500000     0.500000)(     1.500000     1.500000);"}},
    {"a value filling its field touches the one before",
     1,
     1,
     4,
     0,
     123457,
     {0, 0, 1, 0},
     {"RECT (     1.500000 123456.500000) (     2.500000  123457.500000);"},
     {"RECT (     1.500000123456.500000)(     2.500000123457.500000);"}},
    {"a row without marks", 1, 1, 5, 1, 1, {0, 0, 0, 0, 0}, {}, {}},
    {"a full row",
     1,
     1,
     5,
     1,
     1,
     {1, 1, 1, 1, 1},
     {"RECT (    -0.500000      0.500000) (     4.500000       1.500000);"},
     {"RECT (    -0.500000     0.500000)(     4.500000     1.500000);"}},
    {"a single cell",
     0.5f,
     0.25f,
     9,
     1,
     1,
     {0, 0, 0, 0, 0, 0, 0, 1, 0},
     {"RECT (     3.250000      0.125000) (     3.750000       0.375000);"},
     {"RECT (     3.250000     0.125000)(     3.750000     0.375000);"}},
    {"fill slots are never scanned",
     1,
     1,
     3,
     1,
     1,
     {0, 1, 1, 1, 1, 0, 1},
     {"RECT (     0.500000      0.500000) (     2.500000       1.500000);"},
     {"RECT (     0.500000     0.500000)(     2.500000     1.500000);"}},
    {"width 0 reads no cell", 1, 1, 0, 1, 1, {1, 1, 1}, {}, {}},
    {"scale 1/600",
     1.0f / 600,
     1.0f / 600,
     3,
     1,
     1,
     {0, 1, 1},
     {"RECT (     0.000833      0.000833) (     0.004167       0.002500);"},
     {"RECT (     0.000833     0.000833)(     0.004167     0.002500);"}},
    {"cells 0 1 0 1 give one line per run",
     1,
     1,
     5,
     1,
     3,
     {0, 1, 0, 1, 0},
     {"RECT (     0.500000      2.500000) (     1.500000       3.500000);",
      "RECT (     2.500000      2.500000) (     3.500000       3.500000);"},
     {"RECT (     0.500000     2.500000)(     1.500000     3.500000);",
      "RECT (     2.500000     2.500000)(     3.500000     3.500000);"}},
};

// GoogleTest finds this by argument lookup and shows the case's name in a failure, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// A value too wide for its field pushes the rest of the line on.
TEST_F(RowRectsTest, AValueTooWideForItsFieldWidensIt) {
  // The row number is used only for Y and need not lie in the grid: here grid row 0 is written
  // with Y values 1234567.5 and 1234568.5, seven places in a field of six, which the leading %
  // marks.
  SetRow(0, {0, 1, 0}, 3, 0);
  SetScales(1, 1);
  WriteRow(0, 1234568, kLineByLineTexts);
  EXPECT_EQ(Script(),
            CrLfLines({"RECT (     0.500000%1234567.500000)(     1.500000%1234568.500000);"}));
}

// The command's line-by-line lines set a Y value that fills its field
// (six places before the point, or a sign and five) apart from the X
// before it, also where a row's Y1 is the row before's Y2; narrower values
// and a value too wide keep the dialog's bytes, and the dialog's lines
// keep every value against the one before.
TEST_F(RowRectsTest, TheCommandSetsAFullYValueApart) {
  SetRow(0, {0, 1, 1}, 3, 0);
  // The sign of the scale is the outer loop and the texts are the inner one, so the expected lines
  // come in groups of four rows: command then dialog at scale 1, command then dialog at scale -1.
  for (const float scaleY : {1.0f, -1.0f}) {
    for (const RectTexts* texts : {&kCommandLineByLineTexts, &kLineByLineTexts}) {
      RectLines lines(state.scriptFile, *texts, 1, scaleY, {});
      // Row 99999 has five places in both Y values, 100000 goes from 99999.5 to 100000.5, 100001
      // has six in both, and 1234568 has seven. A minus sign takes one more place, so at scale -1
      // the field is already full at -99998.5 and too narrow at -100000.5. The rows share one
      // RectLines, which lets 99999.5 serve as the end of one row and the start of the next.
      for (const int32_t row : {99999, 100000, 100001, 1234568})
        WriteRowRects(lines, state.markGrid, 0, 3, row);
    }
  }
  EXPECT_EQ(Script(), CrLfLines({
                          "RECT (     0.500000 99998.500000)(     2.500000 99999.500000);",
                          "RECT (     0.500000 99999.500000)(     2.500000 100000.500000);",
                          "RECT (     0.500000 100000.500000)(     2.500000 100001.500000);",
                          "RECT (     0.500000%1234567.500000)(     2.500000%1234568.500000);",
                          "RECT (     0.500000 99998.500000)(     2.500000 99999.500000);",
                          "RECT (     0.500000 99999.500000)(     2.500000100000.500000);",
                          "RECT (     0.500000100000.500000)(     2.500000100001.500000);",
                          "RECT (     0.500000%1234567.500000)(     2.500000%1234568.500000);",
                          "RECT (     0.500000 -99998.500000)(     2.500000 -99999.500000);",
                          "RECT (     0.500000 -99999.500000)(     2.500000%-100000.500000);",
                          "RECT (     0.500000%-100000.500000)(     2.500000%-100001.500000);",
                          "RECT (     0.500000%-1234567.500000)(     2.500000%-1234568.500000);",
                          "RECT (     0.500000-99998.500000)(     2.500000-99999.500000);",
                          "RECT (     0.500000-99999.500000)(     2.500000%-100000.500000);",
                          "RECT (     0.500000%-100000.500000)(     2.500000%-100001.500000);",
                          "RECT (     0.500000%-1234567.500000)(     2.500000%-1234568.500000);",
                      }));
}

// The bool picks the texts and the list to compare with: true for line by line, false for the
// whole image.
class RowCaseTest : public RowRectsTest,
                    public ::testing::WithParamInterface<std::tuple<RowCase, bool>> {};

TEST_P(RowCaseTest, WritesTheLinesOfItsRuns) {
  const auto& [c, lineByLine] = GetParam();
  // The default grid has rows 0..2, so a case's gridRow must be one of these, whatever its
  // rowNumber.
  SetRow(c.gridRow, c.cells, c.width);
  SetScales(c.scaleX, c.scaleY);
  WriteRow(c.gridRow, c.rowNumber, lineByLine ? kLineByLineTexts : kWholeImageTexts);
  EXPECT_EQ(Script(), CrLfLines(lineByLine ? c.lineByLine : c.wholeImage));
}

// The cells are read back up to the end of the case's list, also those at and after the width,
// which the scan must leave alone too. The scales don't matter here because the text is not
// compared.
TEST_P(RowCaseTest, ChangesNoCell) {
  const auto& [c, lineByLine] = GetParam();
  SetRow(c.gridRow, c.cells, c.width);
  WriteRow(c.gridRow, c.rowNumber, lineByLine ? kLineByLineTexts : kWholeImageTexts);
  for (std::size_t x = 0; x < c.cells.size(); ++x) {
    EXPECT_EQ(state.markGrid.Get(c.gridRow, static_cast<int32_t>(x)), c.cells[x]) << x;
  }
}

// Combine pairs each row of the table with both values of the bool, so a new entry in kRows is
// tested with both sets of texts and needs both lists of lines.
INSTANTIATE_TEST_SUITE_P(Examples, RowCaseTest,
                         ::testing::Combine(::testing::ValuesIn(kRows), ::testing::Bool()),
                         [](const auto& test) {
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "width 0 reads no cell" becomes "width_0_reads_no_cell" before the
                           // mode is added.
                           std::string name;
                           // The cast to unsigned char below is needed because isalnum is
                           // undefined for a negative char value.
                           for (char ch : std::string(std::get<0>(test.param).name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           // The suffix keeps the two instances of a row apart, since names within
                           // a suite must be unique.
                           return name +
                                  (std::get<1>(test.param) ? "_line_by_line" : "_whole_image");
                         });

// The blanks in these texts explain the spacing in the expected lines. In the whole image, endX
// ends with a blank and endY begins with one, so Y2 stands two blanks after the X2 field. Line by
// line there is no blank between the fields, so a value that fills its field touches the number
// before it.
TEST(RectTextsTest, AreTheFormatTextsOfBothModes) {
  EXPECT_EQ(kWholeImageTexts.startX, "RECT (######.###### ");
  EXPECT_EQ(kWholeImageTexts.startY, "######.######)");
  EXPECT_EQ(kWholeImageTexts.endX, " (######.###### ");
  EXPECT_EQ(kWholeImageTexts.endY, " ######.######);");
  EXPECT_EQ(kLineByLineTexts.startX, "RECT (######.######");
  EXPECT_EQ(kLineByLineTexts.startY, "######.######)");
  EXPECT_EQ(kLineByLineTexts.endX, "(######.######");
  EXPECT_EQ(kLineByLineTexts.endY, "######.######);");
}

// The scan as the formatted writes spell it, one write per piece.
void ReferenceRowRects(Destination& out, const MarkGrid& grid, int32_t gridRow, int32_t rowNumber,
                       int32_t width, float scaleX, float scaleY, const RectTexts& texts) {
  // Widening before the products makes them double arithmetic on the float's exact value. A
  // product taken in float could round differently in the last printed places.
  const double sx = scaleX;
  const double sy = scaleY;
  // Takes the first column after the run, so the last cell is x - 1: a run over columns 2..4 ends
  // with x = 5 and gives 4.5 at scale 1. Only the last of a line's four writes ends it with
  // Separator::lineEnd.
  auto end = [&](int32_t x) {
    WriteFormatted(out, texts.endX, (static_cast<double>(x - 1) + 0.5) * sx, Separator::none);
    WriteFormatted(out, texts.endY, (static_cast<double>(rowNumber) + 0.5) * sy,
                   Separator::lineEnd);
  };
  int runState = 0;
  // Width 0 makes the limit -1, so no cell is read and nothing is written.
  for (int32_t x = 0; x <= width - 1; ++x) {
    const int cell = grid.Get(gridRow, x);
    // The cell is compared with the run state, not tested for zero, so a cell of 2 both starts a
    // run and, inside one, ends it.
    if (cell == runState) continue;
    if (runState == 0) {
      WriteFormatted(out, texts.startX, (static_cast<double>(x) - 0.5) * sx, Separator::none);
      WriteFormatted(out, texts.startY, (static_cast<double>(rowNumber) - 0.5) * sy,
                     Separator::none);
      runState = 1;
    } else {
      end(x);
      runState = 0;
    }
  }
  // A run that reaches the edge meets no differing cell, so it is closed here with the width as
  // the column after it.
  if (runState == 1) end(width);
}

TEST_F(RowRectsTest, MatchesTheFormattedWritesOnManyRowsAndScales) {
  // The mix covers whole and fractional steps, a negative scale, values far too wide for the field
  // and some that round to zero in six decimals.
  const float scales[] = {1.0f,    2.0f,       0.5f,      1.0f / 600, 0.0254f, 25.4f,
                          1000.0f, 12345.678f, 999999.9f, 3.0e7f,     1e-7f,   -1.5f,
                          0.1f,    1.0f / 3,   7.77e12f,  4.2e-5f};
  // With a fixed seed the generator yields the same numbers in each run, so a failure can be
  // repeated.
  std::mt19937 random(20261224);
  ScriptFile expected(fake);
  expected.Open("EXPECTED.SCR", state.bitmapFile);
  for (int round = 0; round < 400; ++round) {
    // This is the last column's index, 0..89, so the grid has one column more. The width is at
    // most this index, which keeps the scan inside the grid: index 10 allows widths 0..10, or
    // columns 0..9 at most.
    const int32_t columns = static_cast<int32_t>(random() % 90);
    const int32_t width = columns == 0 ? 0 : static_cast<int32_t>(random() % (columns + 1));
    state.markGrid.Create(1, columns);
    // Runs of random lengths, some long enough for the word-wise search.
    const unsigned longest = 1 + random() % 20;
    int32_t x = 0;
    // Starting with either value gives rows that open with a run at column 0 as well as rows that
    // open with a gap.
    MarkGrid::Cell value = random() % 2;
    // Each length is at least 1, so the loop ends, and the inner check on x cuts the last run at
    // the grid's edge. The fill covers the columns beyond the width too.
    while (x <= columns) {
      const int32_t length = 1 + static_cast<int32_t>(random() % longest);
      for (int32_t i = 0; i < length && x <= columns; ++i, ++x) state.markGrid.Set(1, x, value);
      value = value == 0 ? 1 : 0;
    }
    state.geometry.width = width;
    SetScales(scales[random() % std::size(scales)], scales[random() % std::size(scales)]);
    const int32_t rowNumber = 1 + static_cast<int32_t>(random() % 40000);
    const RectTexts& texts = round % 2 == 0 ? kWholeImageTexts : kLineByLineTexts;
    WriteRow(1, rowNumber, texts);
    ReferenceRowRects(expected, state.markGrid, 1, rowNumber, width, state.settings.scaleX,
                      state.settings.scaleY, texts);
  }
  expected.Close();
  const std::string script = Script();
  // Guards the comparison below, which would also hold if both files were empty.
  EXPECT_GT(script.size(), 10000u);
  EXPECT_EQ(script, fake.files["EXPECTED.SCR"]);
}

// From run state 0, the 2 starts a run at column 0, the 1 equals the new state, and the 0 ends the
// run. The first 3 starts another at column 3 and the second 3 differs from state 1, so it ends
// there. The result is columns 0..1 and 3..3, with nothing left open at width 5.
TEST_F(RowRectsTest, CellsOtherThanMarksStartAndEndRunsAsTheyDiffer) {
  // Contour counts in a row: any cell unlike the run state switches it.
  SetRow(1, {2, 1, 0, 3, 3}, 5);
  ScriptFile expected(fake);
  expected.Open("EXPECTED.SCR", state.bitmapFile);
  WriteRow(1, 1, kWholeImageTexts);
  ReferenceRowRects(expected, state.markGrid, 1, 1, 5, 1, 1, kWholeImageTexts);
  expected.Close();
  EXPECT_EQ(Script(), fake.files["EXPECTED.SCR"]);
}

TEST_F(RowRectsTest, TextsWithLongLiteralsAreBuiltAsWell) {
  // With this padding, each line holds 603 characters of literal text besides its four numbers.
  const std::string pad(150, '-');
  const std::string startX = "<" + pad + std::string(kCoordField) + pad;
  const std::string startY = std::string(kCoordField) + ">";
  const std::string endX = pad + std::string(kCoordField);
  const std::string endY = std::string(kCoordField) + pad + ";";
  const RectTexts texts = {startX, startY, endX, endY};
  SetRow(1, {1, 0, 1, 1, 0, 1}, 6);
  // The large X scale widens the numbers as well: the run over columns 2..3 starts at 1.5 * 3e7 =
  // 45000000, eight places in a field of six.
  SetScales(3e7f, 0.1f);
  ScriptFile expected(fake);
  expected.Open("EXPECTED.SCR", state.bitmapFile);
  WriteRow(1, 7, texts);
  ReferenceRowRects(expected, state.markGrid, 1, 7, 6, 3e7f, 0.1f, texts);
  expected.Close();
  const std::string script = Script();
  // The cells 1 0 1 1 0 1 hold three runs, the last one closed by the width.
  EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 3);
  EXPECT_EQ(script, fake.files["EXPECTED.SCR"]);
}

TEST_F(RowRectsTest, AWidthBeyondTheGridIsError9AfterTheClosedRuns) {
  // Grid columns 0..9; the header claims 12 pixels. The run open at the
  // grid's end is not written, not even in part.
  SetRow(1, {1, 1, 0, 0, 1, 1, 0, 1, 1, 1}, 12, 2, 9);
  // The scan stops at column 10 with the run from column 7 still open, and the error comes before
  // that run would be closed at the width. The lines for columns 0..1 and 4..5 are already
  // written, and Script() can still close the file after the error is caught.
  EXPECT_EQ(ErrorOf([&] { WriteRow(1, 1, kWholeImageTexts); }), ErrorNumber::subscriptOutOfRange);
  EXPECT_EQ(Script(),
            CrLfLines({"RECT (    -0.500000      0.500000) (     1.500000       1.500000);",
                       "RECT (     3.500000      0.500000) (     5.500000       1.500000);"}));
}

// Width 10 equals the last column 9 plus one, the largest width that raises no error. The open run
// is closed at the width, giving 9.5.
TEST_F(RowRectsTest, AWidthUpToTheGridsLastColumnIsScannedWhole) {
  SetRow(1, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1}, 10, 2, 9);
  WriteRow(1, 1, kWholeImageTexts);
  EXPECT_EQ(Script(),
            CrLfLines({"RECT (     6.500000      0.500000) (     9.500000       1.500000);"}));
}

TEST_F(RowRectsTest, ARowOutsideTheGridIsError9) {
  // The width has to be above 0 here, since at width 0 WriteRowRects returns before it looks up
  // the row. Rows 0..2 exist, so 3 and -1 lie just outside.
  SetRow(1, {1, 1}, 2, 2);
  EXPECT_EQ(ErrorOf([&] { WriteRow(3, 3, kWholeImageTexts); }), ErrorNumber::subscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { WriteRow(-1, 1, kWholeImageTexts); }), ErrorNumber::subscriptOutOfRange);
  EXPECT_EQ(Script(), "");
}

TEST_F(RowRectsTest, LongRowsKeepEveryRunInOrder) {
  // Runs that cross and touch the eight-cell steps of the search.
  const int32_t width = 1000;
  std::vector<int> cells(width, 0);
  // The search starts again one column after each change, so its steps are not aligned to
  // multiples of eight. For 990..999 it starts at 991, passes 991..998 as one word and takes 999
  // singly up to the end. For 100..355 it passes 31 equal words from column 101 and finds the
  // change in the last byte of the next, at 356.
  std::vector<std::pair<int, int>> runs = {{0, 7},   {9, 9},     {16, 23},   {31, 40},
                                           {63, 64}, {100, 355}, {357, 357}, {990, 999}};
  for (auto [first, last] : runs)
    for (int c = first; c <= last; ++c) cells[static_cast<std::size_t>(c)] = 1;
  SetRow(1, cells, width);
  WriteRow(1, 1, kLineByLineTexts);
  std::vector<std::string> lines;
  // The expected lines follow from the run's bounds alone: 100..355 gives X 99.5 and 355.5, with Y
  // 0.5 and 1.5 for row 1.
  for (auto [first, last] : runs) {
    std::string line = "RECT (";
    line += FormatNumber(kCoordField, first - 0.5) + FormatNumber(kCoordField, 0.5) + ")(";
    line += FormatNumber(kCoordField, last + 0.5) + FormatNumber(kCoordField, 1.5) + ");";
    lines.push_back(line);
  }
  EXPECT_EQ(Script(), CrLfLines(lines));
}

}  // namespace
}  // namespace pixtrace
