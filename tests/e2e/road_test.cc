// One file's whole road through the program, as a user runs it: the dialog,
// the script and the colour report, in both modes.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "process.h"
#include "support/bmp_writer.h"
#include "transcript.h"

namespace pixtrace::testing {
namespace {

// A 40 x 30 block of value 0 in stored rows 20..49, columns 10..49, and one
// lone pixel of value 0 in stored row 70, column 70; everything else is 1.
int RoadPixel(int column, int storedRow) {
  // The two tests that use this bitmap draw on both shapes: the block gives long runs and a
  // contour with an empty inside, the lone pixel a run of length one that is all contour.
  bool block = column >= 10 && column <= 49 && storedRow >= 20 && storedRow <= 49;
  bool lone = column == 70 && storedRow == 70;
  return block || lone ? 0 : 1;
}

std::string RoadBitmap() { return MakeBitmap({100, 100, 1, RoadPixel}); }

// Thirteen characters wide with six decimals, filled with blanks on the left: 9.5 becomes five
// blanks and "9.500000". The comparison is byte for byte, so the padding counts.
std::string Field(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%13.6f", value);
  return text;
}

// A run of pixels reaches half a pixel beyond its outer centres: columns 10 to 49 in row 21 give
// the corners (9.5 20.5) and (49.5 21.5). The second corner has two blanks between its numbers
// where the first has one, and the line ends in CR LF.
std::string WholeImageRect(int x0, int x1, int row) {
  return "RECT (" + Field(x0 - 0.5) + " " + Field(row - 0.5) + ") (" + Field(x1 + 0.5) + "  " +
         Field(row + 0.5) + ");\r\n";
}

// The centre lies on the pixel and the second point half a pixel further in y, so pixel (10, 21)
// gives (10 21) and (10 21.5).
std::string Circle(int column, int row) {
  return "CIRCLE (" + Field(column) + " " + Field(row) + ") (" + Field(column) + " " +
         Field(row + 0.5) + ");\r\n";
}

// S and J are single keys and share a line without an Enter between them. The two empty lines
// answer the scale factors, which then stay at 1, 16 is the layer and the last 0 the filter value.
const std::string kRoadAnswers = "logo.bmp\nSJ\n\n16\n0\n";

TEST(Road, WholeImageScriptIsByteExact) {
  TempFolder folder;
  folder.Write("logo.bmp", RoadBitmap());
  RunResult result = RunWithPipes(folder.path(), kRoadAnswers);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");

  std::string expected = kPreambleLayer16;
  // Stored rows count from 0 and the script's rows from 1, so the block's rows 20..49 appear as
  // 21..50 and the lone pixel's row 70 as 71.
  for (int row = 21; row <= 50; ++row) expected += WholeImageRect(10, 49, row);
  expected += WholeImageRect(70, 70, 71);
  expected += "WINDOW FIT;\r\n";
  expected += kContourHeader;
  // Circles go column by column, while the rectangles above go row by row. The block's outline
  // gives 2 * 40 + 2 * 30 - 4 = 136 of them, and its inner pixels none.
  for (int column = 10; column <= 49; ++column) {
    for (int row = 21; row <= 50; ++row) {
      if (column == 10 || column == 49 || row == 21 || row == 50) expected += Circle(column, row);
    }
  }
  expected += Circle(70, 71);
  expected += kClosing;
  EXPECT_EQ(folder.Read("BMP.SCR"), expected);
}

TEST(Road, ScreenShowsTheDialogAndTheReport) {
  TempFolder folder;
  folder.Write("logo.bmp", RoadBitmap());
  RunResult result = RunWithPipes(folder.path(), kRoadAnswers);
  const std::string dialog =
      kPrompt +
      "logo.bmp\n"
      "logo.bmp\n"
      "ist eine 2 Farben Bitmap / is a 2  color bitmap.\n"
      "X = 100 : Y = 100  Pixel.\n"
      "\n"
      "DPI oder Skalierungsfaktor / DPI OR scale factor [D]/S =S\n"
      "Defaultwert [Mil ] f\x81r Grid benutzen / use [Mil ] as default for grid [J]/N J\n"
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
      "\n"
      "Bitte etwas Geduld, ich bin besch\x84"
      "ftigt! / Please be patient, I'm busy\n"
      "Ich ermittle Konturen! / Detecting contours (see Layer 199)\n"
      "\n"
      "Es wurde die Farbe $0 ausgefiltert / color $0 has been filtered.\n"
      " $       0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F\n"
      "0    - 400 880   .   .   .   .   .   .   .   .   .   .   .   .   .   .\n"
      "Benutzte Farben / used colors =   2.     *1~*10 ~*100 ~*1000 ~*10000\n"
      "Multiplizieren Sie die Zahlen der Farbe entsprechend.\n"
      "Multiply the numbers by the factor shown in the same color.\n"
      "Starten Sie EAGLE und lesen Sie das Script BMP.SCR ein.\n"
      "Start Eagle and read the BMP.SCR file with SCRIPT-Command.\n";
  // Guards the unsigned subtraction in the next line, which would wrap round if the output were
  // shorter than the expected dialog.
  ASSERT_GE(result.out.size(), dialog.size());
  EXPECT_EQ(result.out.substr(result.out.size() - dialog.size()), dialog);
  EXPECT_EQ(result.out.find("PIXTRACE.EXE erzeugt aus einer BMP-Datei eine EAGLE-Scriptdatei,\n"
                            "die als Hintergrundbild in EAGLE eingelesen werden kann.\n\n"
                            "PIXTRACE.EXE generated an EAGLE-Script file from a BMP file,\n"
                            "you can feed in this BMP.SCR file as a background picture.\n\n"
                            "Version 1.2R"),
            0u);
  EXPECT_NE(result.out.find("\nLesen Sie LIESMICH.TXT / please read README.TXT\n" + kPrompt),
            std::string::npos);
}

// The rectangles cover exactly the pixels of the filter value, in the
// script's own numbers.
TEST(Road, RectanglesDrawTheFilteredPixelsBack) {
  TempFolder folder;
  // Two overlaid patterns give runs and gaps of mixed lengths, and 77 columns do not fill a whole
  // number of bytes at one bit per pixel.
  auto pixel = [](int c, int r) { return (c * 7 + r * 3) % 5 == 0 || (c / 9 + r / 7) % 3 == 0; };
  folder.Write("art.bmp",
               MakeBitmap({77, 53, 1, [&](int c, int r) { return pixel(c, r) ? 1 : 0; }}));
  RunWithPipes(folder.path(), "art.bmp\nSJ\n\n16\n1\n");
  std::set<std::pair<int, int>> drawn;
  for (const Rect& rect : ReadRects(folder.Read("BMP.SCR"))) {
    ASSERT_EQ(rect.y2 - rect.y1, 1.0);
    // Undoes the half-pixel margins: a rectangle from 9.5 to 49.5 in x covers columns 10..49, and
    // y1 = 20.5 means row 21. The insert fails on a pixel that an earlier rectangle has covered
    // already.
    int row = static_cast<int>(rect.y1 + 0.5);
    for (int c = static_cast<int>(rect.x1 + 0.5); c <= static_cast<int>(rect.x2 - 0.5); ++c)
      EXPECT_TRUE(drawn.insert({c, row}).second) << "drawn twice: " << c << "," << row;
  }
  std::set<std::pair<int, int>> expected;
  for (int r = 0; r < 53; ++r)
    for (int c = 0; c < 77; ++c)
      if (pixel(c, r)) expected.insert({c, r + 1});
  EXPECT_EQ(drawn, expected);

  std::set<std::pair<int, int>> contour;
  for (auto cell : ReadCircleCells(folder.Read("BMP.SCR"))) contour.insert(cell);
  std::set<std::pair<int, int>> expectedContour;
  for (auto [c, row] : expected) {
    bool edge = c == 0 || c == 76 || row == 1 || row == 53;
    bool open = false;
    // A pixel belongs to the contour when one of its eight neighbours is not filtered. The centre,
    // at offset 0, is in the set itself and never opens the pixel.
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc)
        if (!expected.count({c + dc, row + dr})) open = true;
    if (edge || open) expectedContour.insert({c, row});
  }
  EXPECT_EQ(contour, expectedContour);
}

}  // namespace
}  // namespace pixtrace::testing
