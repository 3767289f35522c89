/*
 * Prints the colour statistics in a fixed order: the filtered value, a hexadecimal table with 16
 * values to a row, the number of used colours with a legend, and the hints in German and English.
 * A cell has room for three digits, so larger counts are divided by a power of ten and the text
 * colour stands for the factor. The console keeps its colour between calls, so each coloured piece
 * is followed by a return to light grey.
 */
#include "report/color_report.h"

#include <algorithm>
#include <string>

#include "base/rounding.h"
#include "text/text_conversions.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

// Writes one table cell in its colour; a count of 1000 or more is scaled
// down, its colour telling by how much.
void WriteCell(Console& console, float count, int blink) {
  struct Scale {
    float above;
    float divisor;
    int color;
  };
  // Ordered from the largest limit down, because the first one exceeded decides: 12345 passes 9999
  // and is shown as 123 in cyan. The colours must agree with the legend in ShowColorReport.
  static constexpr Scale kScales[] = {{999999, 10000, pc::kMagenta},
                                      {99999, 1000, pc::kGreen},
                                      {9999, 100, pc::kCyan},
                                      {999, 10, pc::kRed}};
  if (count == 0) {
    console.SetColors(blink + pc::kLightGrey, pc::kBlack);
    WriteText(console, "   .", Separator::none);
    return;
  }
  for (const Scale& scale : kScales) {
    if (count > scale.above) {
      console.SetColors(blink + scale.color, pc::kBlack);
      // Rounding can still reach four digits: 9995 / 10 = 999.5 becomes 1000, which the format
      // marks with a percent sign and prints wider than the cell.
      float shown = ToSingle(static_cast<double>(count) / scale.divisor);
      WriteFormatted(console, " ###", static_cast<double>(shown), Separator::none);
      return;
    }
  }
  console.SetColors(blink + pc::kLightGrey, pc::kBlack);
  WriteFormatted(console, " ###", static_cast<double>(count), Separator::none);
}

// The colour stays in force afterwards, also for plain WriteText calls.
void WriteColored(Console& console, int color, const std::string& text, Separator separator) {
  console.SetColors(color, pc::kBlack);
  WriteText(console, text, separator);
}

}  // namespace

void ShowColorReport(Console& console, const ColorCounts& counts, int32_t colorCount,
                     int32_t filter) {
  std::string filterText = "$";
  filterText += HexText(filter);

  WriteSeparator(console, Separator::lineEnd);
  // Written in whatever colour the caller left, as none has been set yet.
  WriteText(console, "Es wurde die Farbe ", Separator::none);
  WriteColored(console, pc::kBlinking + pc::kBrightWhite, filterText, Separator::none);
  WriteColored(console, pc::kLightGrey, " ausgefiltert / color ", Separator::none);
  WriteColored(console, pc::kBlinking + pc::kBrightWhite, filterText, Separator::none);
  WriteColored(console, pc::kLightGrey, " has been filtered.", Separator::lineEnd);

  int32_t usedColors = 0;
  WriteText(console, " $       0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F",
            Separator::lineEnd);
  // The counters hold values 0..255 only, so no row starts beyond 240.
  const int64_t lastValue = std::min<int64_t>(int64_t{colorCount} - 1, 255);
  // A count of 2 gives one row, 256 gives sixteen, and 0 or less gives none.
  for (int32_t start = 0; start <= lastValue; start += 16) {
    console.SetColors(pc::kLightGrey, pc::kBlack);
    // The label field is three characters wide, so with the dash each row starts with six
    // characters before its cells.
    WriteFormatted(console, "\\ \\  -", HexText(start), Separator::none);
    // A row is always completed, so with fewer than 16 colours the counters beyond the last value
    // are shown and counted too.
    for (int32_t value = start; value <= start + 15; ++value) {
      const float count = counts.count[value];
      WriteCell(console, count, value == filter ? pc::kBlinking : 0);
      // The filtered value counts as used as well if it occurs.
      if (count > 0) ++usedColors;
      console.SetColors(pc::kLightGrey, pc::kBlack);
    }
    WriteSeparator(console, Separator::lineEnd);
  }

  WriteFormatted(console, "Benutzte Farben / used colors = ###", static_cast<double>(usedColors),
                 Separator::none);
  WriteText(console, ".     *1", Separator::none);
  WriteColored(console, pc::kRed, "~*10", Separator::none);
  WriteColored(console, pc::kLightGrey, " ", Separator::none);
  WriteColored(console, pc::kCyan, "~*100", Separator::none);
  WriteColored(console, pc::kLightGrey, " ", Separator::none);
  WriteColored(console, pc::kGreen, "~*1000", Separator::none);
  WriteColored(console, pc::kLightGrey, " ", Separator::none);
  WriteColored(console, pc::kMagenta, "~*10000", Separator::lineEnd);
  console.SetColors(pc::kLightGrey, pc::kBlack);

  WriteText(console, "Multiplizieren Sie die Zahlen der Farbe entsprechend.", Separator::lineEnd);
  WriteText(console, "Multiply the numbers by the factor shown in the same color.",
            Separator::lineEnd);
  WriteText(console, "Starten Sie EAGLE und lesen Sie das Script BMP.SCR ein.", Separator::lineEnd);
  WriteText(console, "Start Eagle and read the BMP.SCR file with SCRIPT-Command.",
            Separator::lineEnd);
}

}  // namespace pixtrace
