/*
 * Runs ShowColorReport against a fake platform and checks what reaches the output. The fixture
 * holds the inputs; a test changes them, then calls StreamLines for the bare texts or
 * TerminalLines for texts with colours. For the latter, Decode turns the escape sequences back
 * into a colour per character and RunsOf joins equal neighbours, so expectations do not depend on
 * how often a colour is set again. The fake's output keeps growing, so a test that shows the
 * report twice clears it in between.
 */
#include "report/color_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/platform-fake.h"
#include "text/console.h"

namespace pixtrace {
namespace {

// The digit 0 stands in column 9, above the last character of the first cell: six characters of
// label, then four per cell.
const char* const kHeading =
    " $       0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F";
const char* const kClosing[] = {
    "Multiplizieren Sie die Zahlen der Farbe entsprechend.",
    "Multiply the numbers by the factor shown in the same color.",
    "Starten Sie EAGLE und lesen Sie das Script BMP.SCR ein.",
    "Start Eagle and read the BMP.SCR file with SCRIPT-Command.",
};

// The text of `cells` neighbouring cells with a count of 0.
std::string Dots(int cells) {
  std::string text;
  for (int i = 0; i < cells; ++i) text += "   .";
  return text;
}

// A terminal line as shown: its characters and the PC colour (+16 when
// blinking) of each.
struct ShownLine {
  std::string text;
  std::vector<int> colors;
};

using Runs = std::vector<std::pair<std::string, int>>;

// Decodes the SGR sequences of terminal output back into PC colours.
std::vector<ShownLine> Decode(const std::string& output) {
  // ANSI numbers red 1 and blue 4, the PC palette the other way round, so yellow and cyan change
  // places as well: ANSI 3 is PC 6.
  static constexpr int kFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // One line is open from the start, so text before the first line end has a place to go.
  std::vector<ShownLine> lines(1);
  int base = 7;
  bool bright = false;
  bool bold = false;
  bool blink = false;
  for (std::size_t i = 0; i < output.size(); ++i) {
    char ch = output[i];
    if (ch == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      // A sequence ends at its first character from '@' to '~'. Only those ending in 'm' set
      // colours; others are skipped without effect.
      std::size_t end = i + 2;
      while (end < output.size() && !(output[end] >= '@' && output[end] <= '~')) ++end;
      if (end < output.size() && output[end] == 'm') {
        std::string params = output.substr(i + 2, end - i - 2);
        std::vector<int> codes;
        std::size_t start = 0;
        while (true) {
          std::size_t semi = params.find(';', start);
          std::string part =
              params.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
          // An empty parameter means 0, so a sequence without parameters is a full reset.
          codes.push_back(part.empty() ? 0 : std::stoi(part));
          if (semi == std::string::npos) break;
          start = semi + 1;
        }
        for (int code : codes) {
          if (code == 0) {
            base = 7, bright = bold = blink = false;
          } else if (code == 1) {
            bold = true;
          } else if (code == 22) {
            bold = false;
          } else if (code == 5) {
            blink = true;
          } else if (code == 25) {
            blink = false;
          } else if (code >= 30 && code <= 37) {
            // A new colour clears the brightness of the 90s codes but not bold, which lasts until
            // code 22 or 0.
            base = kFromAnsi[code - 30], bright = false;
          } else if (code >= 90 && code <= 97) {
            base = kFromAnsi[code - 90], bright = true;
          } else if (code == 39) {
            base = 7, bright = false;
          } else if (code == 40 || code == 49) {
            // background black
          } else {
            // Fails the test but goes on decoding, so an unknown code cannot pass as a wrong
            // colour only.
            ADD_FAILURE() << "unexpected SGR code " << code;
          }
        }
      }
      // The loop's own step then passes the final character. For a sequence cut off by the end of
      // the output, `end` is the size and the loop stops.
      i = end;
      continue;
    }
    if (ch == '\r') continue;
    if (ch == '\n') {
      lines.emplace_back();
      continue;
    }
    lines.back().text += ch;
    // Bright white is 7 + 8 = 15, and 31 when blinking.
    lines.back().colors.push_back(base + ((bright || bold) ? 8 : 0) + (blink ? 16 : 0));
  }
  // A line end at the close of the output has opened one line too many.
  if (lines.back().text.empty()) lines.pop_back();
  return lines;
}

// Blanks count like other characters, so a blank in a different colour starts a run of its own.
Runs RunsOf(const ShownLine& line) {
  Runs runs;
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    if (runs.empty() || runs.back().second != line.colors[i]) runs.push_back({"", line.colors[i]});
    runs.back().first += line.text[i];
  }
  return runs;
}

// Blank lines are kept, but a final line end adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Split(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class ColorReportTest : public ::testing::Test {
 protected:
  // Shows the report on a stream (texts only) or a terminal (with colours).
  void Show(bool terminal) {
    // Set before the console is built on the platform.
    fake.outputIsTerminal = terminal;
    Console console(fake);
    ColorCounts colorCounts;
    // Copies the whole array, including the entries past 255 that the report must leave out.
    for (int v = 0; v < ColorCounts::kEntries; ++v) colorCounts.count[v] = counts[v];
    console.SetColors(7, 0);  // the colour in force at the end of a run
    ShowColorReport(console, colorCounts, colorCount, colorFilter);
    // The callers read fake.output next, so nothing may remain in the console.
    console.Flush();
  }
  std::vector<std::string> StreamLines() {
    Show(false);
    return Split(fake.output);
  }
  std::vector<ShownLine> TerminalLines() {
    Show(true);
    return Decode(fake.output);
  }

  FakePlatform fake;
  int32_t colorCount = 2;
  int32_t colorFilter = 0;
  float counts[ColorCounts::kEntries] = {};
};

// On a stream the factor is lost: 12345 is just 123. The first expected line is empty because the
// report begins with a line end.
TEST_F(ColorReportTest, WorkedExampleTexts) {
  counts[0] = 100;
  counts[1] = 12345;
  std::vector<std::string> expected = {
      "",
      "Es wurde die Farbe $0 ausgefiltert / color $0 has been filtered.",
      kHeading,
      "0    - 100 123" + Dots(14),
      "Benutzte Farben / used colors =   2.     *1~*10 ~*100 ~*1000 ~*10000",
      kClosing[0],
      kClosing[1],
      kClosing[2],
      kClosing[3]};
  EXPECT_EQ(StreamLines(), expected);
  EXPECT_EQ(fake.output.back(), '\n');
  // Six characters of label and 16 x 4 of cells.
  EXPECT_EQ(expected[3].size(), 70u);
}

// Value 0 is the filter, so its cell blinks in light grey, 7 + 16 = 23, while 123 is steady cyan,
// 3. The dots form one run, and the factor *1 shares the run of the summary.
TEST_F(ColorReportTest, WorkedExampleColours) {
  counts[0] = 100;
  counts[1] = 12345;
  std::vector<ShownLine> lines = TerminalLines();
  // Four lines up to the table row, the summary and four closing lines.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0].text, "");
  EXPECT_EQ(RunsOf(lines[1]), (Runs{{"Es wurde die Farbe ", 7},
                                    {"$0", 31},
                                    {" ausgefiltert / color ", 7},
                                    {"$0", 31},
                                    {" has been filtered.", 7}}));
  EXPECT_EQ(RunsOf(lines[2]), (Runs{{kHeading, 7}}));
  EXPECT_EQ(RunsOf(lines[3]), (Runs{{"0    -", 7}, {" 100", 23}, {" 123", 3}, {Dots(14), 7}}));
  EXPECT_EQ(RunsOf(lines[4]), (Runs{{"Benutzte Farben / used colors =   2.     *1", 7},
                                    {"~*10", 4},
                                    {" ", 7},
                                    {"~*100", 3},
                                    {" ", 7},
                                    {"~*1000", 2},
                                    {" ", 7},
                                    {"~*10000", 5}}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RunsOf(lines[5 + i]), (Runs{{kClosing[i], 7}}));
}

TEST_F(ColorReportTest, CellsByThreshold) {
  struct Case {
    float count;
    const char* text;
    int color;
  };
  // Pairs around each limit. Halves round up, as 1005 / 10 = 100.5 gives 101, and from 999.5 the
  // result no longer fits three digits. 16777216 is 2 to the 24th, up to which a float holds every
  // whole number.
  const Case cases[] = {
      {1, "   1", 7},         {999, " 999", 7},        {1000, " 100", 4},     {1005, " 101", 4},
      {9994, " 999", 4},      {9995, " %1000", 4},     {9999, " %1000", 4},   {10000, " 100", 3},
      {12345, " 123", 3},     {10050, " 101", 3},      {99950, " %1000", 3},  {99999, " %1000", 3},
      {100000, " 100", 2},    {999500, " %1000", 2},   {999999, " %1000", 2}, {1000000, " 100", 5},
      {9995000, " %1000", 5}, {16777216, " %1678", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    fake.output.clear();
    counts[1] = c.count;  // value 0 is the filter, with a count of 0
    std::vector<ShownLine> lines = TerminalLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3].text, "0    -   ." + std::string(c.text) + Dots(14));
    Runs expected = {{"0    -", 7}, {"   .", 23}};
    // An unscaled count has the colour of the dots after it, so both fall into one run.
    if (c.color == 7) {
      expected.push_back({c.text + Dots(14), 7});
    } else {
      expected.push_back({c.text, c.color});
      expected.push_back({Dots(14), 7});
    }
    EXPECT_EQ(RunsOf(lines[3]), expected);
    EXPECT_EQ(lines[4].text.substr(0, 36), "Benutzte Farben / used colors =   1.");
  }
}

// Blinking adds 16 to the scale colour, cyan 3 to 19, and the unfiltered value 0 stays steady.
TEST_F(ColorReportTest, FilterCellBlinksInItsScaleColour) {
  colorFilter = 1;
  counts[0] = 5;
  counts[1] = 12345;
  std::vector<ShownLine> lines = TerminalLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(RunsOf(lines[1])[1], (std::pair<std::string, int>{"$1", 31}));
  EXPECT_EQ(RunsOf(lines[3]), (Runs{{"0    -   5", 7}, {" 123", 19}, {Dots(14), 7}}));
}

TEST_F(ColorReportTest, SixteenColoursShowOneRowAndCountOnlyIt) {
  colorCount = 16;
  colorFilter = 15;
  // Sets the six values 0, 3, 6, 9, 12 and 15, which the summary must count without the two set
  // below.
  for (int v = 0; v < 16; v += 3) counts[v] = static_cast<float>(v + 1);
  counts[16] = 7;  // outside the rows shown
  counts[256] = 9;
  std::vector<std::string> lines = StreamLines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1], "Es wurde die Farbe $F ausgefiltert / color $F has been filtered.");
  EXPECT_EQ(lines[3], "0    -   1   .   .   4   .   .   7   .   .  10   .   .  13   .   .  16");
  EXPECT_EQ(lines[4].substr(0, 36), "Benutzte Farben / used colors =   6.");
}

TEST_F(ColorReportTest, TwoHundredFiftySixColoursShowSixteenRows) {
  colorCount = 256;
  colorFilter = 200;
  // Counts from 1 to 256 all stay under the first limit, so no cell is scaled.
  for (int v = 0; v < 256; ++v) counts[v] = static_cast<float>(v + 1);
  std::vector<std::string> lines = StreamLines();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[1], "Es wurde die Farbe $C8 ausgefiltert / color $C8 has been filtered.");
  const char* const labels[] = {"0    -", "10   -", "20   -", "30   -", "40   -", "50   -",
                                "60   -", "70   -", "80   -", "90   -", "A0   -", "B0   -",
                                "C0   -", "D0   -", "E0   -", "F0   -"};
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(lines[3 + static_cast<std::size_t>(row)].substr(0, 6), labels[row]);
    EXPECT_EQ(lines[3 + static_cast<std::size_t>(row)].size(), 70u);
  }
  EXPECT_EQ(lines[3], "0    -   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15  16");
  EXPECT_EQ(lines[18].substr(6),
            " 241 242 243 244 245 246 247 248 249 250 251 252 253 254 255 256");
  EXPECT_EQ(lines[19], "Benutzte Farben / used colors = 256.     *1~*10 ~*100 ~*1000 ~*10000");

  fake.output.clear();
  std::vector<ShownLine> shown = TerminalLines();
  ASSERT_EQ(shown.size(), 24u);
  // Value 200 = C8: row C0, ninth cell.
  const ShownLine& row = shown[3 + 12];
  // 200 = 12 x 16 + 8, so eight cells of four characters follow the label before it.
  const std::size_t cell = 6 + 8 * 4;
  EXPECT_EQ(row.text.substr(cell, 4), " 201");
  for (std::size_t i = 0; i < row.text.size(); ++i) {
    EXPECT_EQ(row.colors[i], i >= cell && i < cell + 4 ? 23 : 7) << "column " << i;
  }
}

// A zero count gives a dot even for the filter value, and the summary still prints its 0.
TEST_F(ColorReportTest, NoValueUsedInAnyRow) {
  colorCount = 16;
  std::vector<std::string> lines = StreamLines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[3], "0    -" + Dots(16));
  EXPECT_EQ(lines[4].substr(0, 36), "Benutzte Farben / used colors =   0.");
}

TEST_F(ColorReportTest, OtherColourCountsShowRowsUpToTheLastValue) {
  struct Case {
    int32_t colorCount;
    std::size_t rows;
  };
  // Eight lines surround the table, and each started group of 16 values adds a row. The last label
  // is built from a decimal digit, which matches the hexadecimal one as there are at most 8 rows:
  // 128 colours end with 70.
  for (Case c : {Case{4, 1}, Case{8, 1}, Case{32, 2}, Case{64, 4}, Case{128, 8}}) {
    SCOPED_TRACE(c.colorCount);
    fake.output.clear();
    colorCount = c.colorCount;
    std::vector<std::string> lines = StreamLines();
    EXPECT_EQ(lines.size(), 8u + c.rows);
    EXPECT_EQ(lines[3 + c.rows - 1].substr(0, 6),
              c.rows == 1 ? "0    -" : (std::to_string((c.rows - 1)) + "0   -"));
  }
}

}  // namespace
}  // namespace pixtrace
