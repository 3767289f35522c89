/*
 * Runs a question dialog in a fixed order: picture lines, mode, then either the resolution or the
 * grid unit with two scale factors, then layer, filter hint and filter. Answers go to the setters
 * of settings_rules, which leave a usable value behind even when they refuse one; where a setter
 * returns false, the asking step prints what is in force instead. The mode decides which branch
 * runs, and both branches fill the two scales. The wire width is set last because it is derived
 * from the X scale.
 */
#include "dialog/ask_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii_case.h"
#include "base/control_codes.h"
#include "dialog/settings_rules.h"
#include "keys/line_prompt.h"
#include "text/text_conversions.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

// At column 0 this leaves an empty line.
void EndLine(Console& console) { WriteSeparator(console, Separator::lineEnd); }

void ShowPicture(Console& console, std::string_view bitmapPath, const BitmapGeometry& geometry) {
  console.ClearScreen();
  console.SetColors(pc::kBrightWhite);
  WriteText(console, bitmapPath, Separator::lineEnd);
  console.SetColors(pc::kLightGrey);
  WriteText(console, "ist eine", Separator::none);
  // The number brings its own blank on both sides, so the texts around it have none: "ist eine",
  // 16 and "Farben" come out as "ist eine 16 Farben".
  WriteNumber(console, geometry.colorCount, Separator::none);
  WriteText(console, "Farben Bitmap / is a", Separator::none);
  WriteNumber(console, geometry.colorCount, Separator::none);
  WriteText(console, " color bitmap.", Separator::lineEnd);
  WriteText(console, "X =", Separator::none);
  WriteNumber(console, geometry.width, Separator::none);
  WriteText(console, ":", Separator::none);
  WriteText(console, " Y =", Separator::none);
  WriteNumber(console, geometry.height, Separator::none);
  WriteText(console, " Pixel.", Separator::lineEnd);
  EndLine(console);
}

// "D" or "S". A refused key asks again; the repeated question does not fit
// behind the first one and so starts a new line.
char AskMode(Console& console, Keyboard& keyboard) {
  for (;;) {
    WriteText(console, "DPI oder Skalierungsfaktor / DPI OR scale factor [D]/S =", Separator::none);
    unsigned char key = keyboard.ReadKey();
    std::string letter = UpperCase(std::string(1, static_cast<char>(key)));
    // Enter becomes the default letter before the check, so the screen shows "D" just as if that
    // key had been pressed.
    if (key == kEnter) letter = "D";
    if (letter == "D" || letter == "S") {
      WriteText(console, letter, Separator::lineEnd);
      return letter[0];
    }
  }
}

void AskResolution(Console& console, Keyboard& keyboard, RunSettings& settings, UnitNames& units) {
  const float dpi = PromptSingle(console, keyboard, "DPI? =");
  // An empty answer arrives here as 0, which the setter refuses. The default it used instead is
  // then shown on a line of its own.
  if (!SetResolution(settings, units, dpi)) {
    WriteNumber(console, kDefaultResolution, Separator::lineEnd);
  }
}

void AskUnit(Console& console, Keyboard& keyboard, UnitNames& units) {
  // Entries 1 to 4 are the names on offer, and their index is the key to press; entry 0 holds the
  // unit in force.
  for (int32_t i = 1; i <= 4; ++i) {
    WriteText(console, units.entry[i], Separator::none);
    WriteText(console, " =", Separator::none);
    WriteNumber(console, i, Separator::lineEnd);
  }
  WriteText(console,
            "Welches Grid soll es denn sein? / which grid do you want? =", Separator::none);
  // Not upper-cased: only the digit keys name a unit.
  unsigned char key = keyboard.ReadKey();
  // The difference may be negative or large, for instance -16 for a blank or 49 for "a". Such
  // values name no unit, so the former one stays.
  if (SetGridUnit(units, key - '0')) {
    WriteText(console, units.entry[0], Separator::lineEnd);
  } else {
    WriteText(console, "Falscher Wert eingegeben! / false value!", Separator::lineEnd);
    WriteText(console, "setze Grid auf / set Grid to ", Separator::none);
    WriteText(console, units.entry[0], Separator::none);
    WriteText(console, ".", Separator::lineEnd);
  }
  EndLine(console);
}

void AskScaleFactors(Console& console, Keyboard& keyboard, RunSettings& settings,
                     UnitNames& units) {
  const std::string& unit = units.entry[0];
  WriteText(console, "Defaultwert [", Separator::none);
  WriteText(console, unit, Separator::none);
  // \x81 is the u umlaut in code page 850. The letter after such an escape must not be a hex
  // digit, or it would be read as part of the number; "r" ends it here.
  WriteText(console, "] f\x81r Grid benutzen / use [", Separator::none);
  WriteText(console, unit, Separator::none);
  WriteText(console, "] as default for grid [J]/N ", Separator::none);
  // Written as a text, so Enter acts and leaves an empty line.
  unsigned char key = keyboard.ReadKey();
  std::string letter = UpperCase(std::string(1, static_cast<char>(key)));
  WriteText(console, letter, Separator::lineEnd);
  // Any other key, Enter included, keeps the unit shown in the question.
  if (letter == "N") AskUnit(console, keyboard, units);

  const float scaleX =
      PromptSingle(console, keyboard, "Skalierungsfaktor X       / scale factor X = ");
  const float scaleY =
      PromptSingle(console, keyboard, "Skalierungsfaktor Y = X?  / scale factor Y = X? [ENTER] =");
  // Enter or 0 for X means 1, and for Y means the same as X: 0.5 followed by Enter gives 0.5 for
  // both.
  SetScaleFactors(settings, scaleX, scaleY);
  WriteText(console, "X=", Separator::none);
  // The settings are shown, not the answers, so replaced values become visible. The zone separator
  // pads up to the next print zone, which puts "Y=" at column 14.
  WriteNumber(console, settings.scaleX, Separator::zone);
  WriteText(console, "Y=", Separator::none);
  WriteNumber(console, settings.scaleY, Separator::lineEnd);
}

void AskLayer(Console& console, Keyboard& keyboard, RunSettings& settings) {
  const int16_t layer =
      PromptInt16(console, keyboard, "EAGLE-Ziel-Layer? / EAGLE destination layer? =");
  if (!SetLayer(settings, layer)) {
    WriteText(console,
              "Ung\x81ltige Layernummer / false layer number. Default layer =", Separator::none);
    WriteNumber(console, int32_t{kDefaultLayer}, Separator::none);
    WriteText(console, " is set.", Separator::lineEnd);
  }
  EndLine(console);
}

void ShowFilterHint(Console& console, int32_t colorCount) {
  // The hint is text only and does not limit the filter. Other colour counts get no hint, just the
  // empty line.
  switch (colorCount) {
    case 2:
      WriteText(console,
                "Bei 2 Farben darf der FIlterwert zwischen $0 (schwarz) und $1 "
                "(weiss) sein.",
                Separator::lineEnd);
      WriteText(console,
                "With 2 colors filter values from $0 (black) or $1 (white) "
                "possible.",
                Separator::lineEnd);
      break;
    case 16:
      WriteText(console,
                "Bei 16 Farben darf der Filterwert zwischen $0 (schwarz) und $0F "
                "(weiss) sein.",
                Separator::lineEnd);
      WriteText(console,
                "With 16 colors filter values from $0 (black) to $0F (white) "
                "possible.",
                Separator::lineEnd);
      break;
    case 256:
      WriteText(console,
                "Bei 256 Farben darf der Filterwert zwischen $0 (schwarz) und $FF "
                "(weiss) sein.",
                Separator::lineEnd);
      WriteText(console,
                "With 256 colors filter values from $0 (black) to $FF (white) "
                "possible.",
                Separator::lineEnd);
      break;
    default: break;
  }
  EndLine(console);
}

void AskFilter(Console& console, Keyboard& keyboard, RunSettings& settings) {
  std::string answer = PromptText(console, keyboard,
                                  "Wert (hex) f\x81r Farbfilter / value (hex) for color filter =$");
  if (answer.empty()) answer = "0";
  if (!SetColorFilter(settings, HexValue(answer))) {
    WriteText(console,
              "Ung\x81ltiger Wert f\x81r Farbfilter / false value for color "
              "filter.",
              Separator::lineEnd);
    WriteText(console, "Default = ", Separator::none);
    // The setter has already stored 0, so this is the value in force. The line is left open and
    // the line end below closes it; after an accepted answer the same call gives an empty line.
    WriteNumber(console, settings.colorFilter, Separator::none);
  }
  EndLine(console);
}

}  // namespace

void AskSettings(Console& console, Keyboard& keyboard, std::string_view bitmapPath,
                 const BitmapGeometry& geometry, RunSettings& settings, UnitNames& units) {
  ShowPicture(console, bitmapPath, geometry);
  if (AskMode(console, keyboard) == 'D') {
    AskResolution(console, keyboard, settings, units);
  } else {
    AskScaleFactors(console, keyboard, settings, units);
  }
  EndLine(console);
  AskLayer(console, keyboard, settings);
  ShowFilterHint(console, geometry.colorCount);
  AskFilter(console, keyboard, settings);
  // Has to come after the mode branch, which sets the X scale.
  SetWireWidth(settings);
}

}  // namespace pixtrace
