#include "dialog/ask_settings.h"

#include <cstdint>
#include <optional>
#include <string>

#include "base/control_codes.h"
#include "dialog/settings_rules.h"
#include "keys/line_prompt.h"
#include "text/text_conversions.h"
#include "text/text_writer.h"
#include "model/run_state.h"

namespace pixtrace {

namespace {

// At column 0 this leaves an empty line.
void EndLine(Console& console) { WriteSeparator(console, Separator::lineEnd); }

void ShowPicture(RunState& state) {
  Console& console = state.console;
  const BitmapGeometry& geometry = state.geometry;
  console.ClearScreen();
  console.SetColors(15);
  WriteText(console, state.bitmapPath, Separator::lineEnd);
  console.SetColors(7);
  WriteText(console, "ist eine", Separator::none);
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
char AskMode(RunState& state) {
  for (;;) {
    WriteText(state.console,
              "DPI oder Skalierungsfaktor / DPI OR scale factor [D]/S =",
              Separator::none);
    unsigned char key = state.keyboard.ReadKey();
    std::string letter = UpperCase(std::string(1, static_cast<char>(key)));
    if (key == kEnter) letter = "D";
    if (letter == "D" || letter == "S") {
      WriteText(state.console, letter, Separator::lineEnd);
      return letter[0];
    }
  }
}

void AskResolution(RunState& state) {
  const float dpi = PromptSingle(state.console, state.keyboard, "DPI? =");
  if (!SetResolution(state.settings, state.unitNames, dpi)) {
    WriteNumber(state.console, kDefaultResolution, Separator::lineEnd);
  }
}

void AskUnit(RunState& state) {
  Console& console = state.console;
  UnitNames& units = state.unitNames;
  for (int32_t i = 1; i <= 4; ++i) {
    WriteText(console, units.entry[i], Separator::none);
    WriteText(console, " =", Separator::none);
    WriteNumber(console, i, Separator::lineEnd);
  }
  WriteText(console, "Welches Grid soll es denn sein? / which grid do you want? =",
            Separator::none);
  // Not upper-cased: only the digit keys name a unit.
  unsigned char key = state.keyboard.ReadKey();
  if (SetGridUnit(units, key - '0')) {
    WriteText(console, units.entry[0], Separator::lineEnd);
  } else {
    WriteText(console, "Falscher Wert eingegeben! / false value!",
              Separator::lineEnd);
    WriteText(console, "setze Grid auf / set Grid to ", Separator::none);
    WriteText(console, units.entry[0], Separator::none);
    WriteText(console, ".", Separator::lineEnd);
  }
  EndLine(console);
}

void AskScaleFactors(RunState& state) {
  Console& console = state.console;
  const std::string& unit = state.unitNames.entry[0];
  WriteText(console, "Defaultwert [", Separator::none);
  WriteText(console, unit, Separator::none);
  WriteText(console, "] f\x81r Grid benutzen / use [", Separator::none);
  WriteText(console, unit, Separator::none);
  WriteText(console, "] as default for grid [J]/N ", Separator::none);
  // Written as a text, so Enter acts and leaves an empty line.
  unsigned char key = state.keyboard.ReadKey();
  std::string letter = UpperCase(std::string(1, static_cast<char>(key)));
  WriteText(console, letter, Separator::lineEnd);
  if (letter == "N") AskUnit(state);

  const float scaleX = PromptSingle(console, state.keyboard,
                                   "Skalierungsfaktor X       / scale factor X = ");
  const float scaleY = PromptSingle(
      console, state.keyboard,
      "Skalierungsfaktor Y = X?  / scale factor Y = X? [ENTER] =");
  RunSettings& settings = state.settings;
  SetScaleFactors(settings, scaleX, scaleY);
  WriteText(console, "X=", Separator::none);
  WriteNumber(console, settings.scaleX, Separator::zone);
  WriteText(console, "Y=", Separator::none);
  WriteNumber(console, settings.scaleY, Separator::lineEnd);
}

void AskLayer(RunState& state) {
  Console& console = state.console;
  const int16_t layer = PromptInt16(console, state.keyboard,
                                    "EAGLE-Ziel-Layer? / EAGLE destination layer? =");
  if (!SetLayer(state.settings, layer)) {
    WriteText(console,
              "Ung\x81ltige Layernummer / false layer number. Default layer =",
              Separator::none);
    WriteNumber(console, int32_t{kDefaultLayer}, Separator::none);
    WriteText(console, " is set.", Separator::lineEnd);
  }
  EndLine(console);
}

void ShowFilterHint(RunState& state) {
  Console& console = state.console;
  switch (state.geometry.colorCount) {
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
    default:
      break;
  }
  EndLine(console);
}

void AskFilter(RunState& state) {
  Console& console = state.console;
  std::string answer = PromptText(
      console, state.keyboard,
      "Wert (hex) f\x81r Farbfilter / value (hex) for color filter =$");
  if (answer.empty()) answer = "0";
  if (!SetColorFilter(state.settings, HexValue(answer))) {
    WriteText(console,
              "Ung\x81ltiger Wert f\x81r Farbfilter / false value for color "
              "filter.",
              Separator::lineEnd);
    WriteText(console, "Default = ", Separator::none);
    WriteNumber(console, state.settings.colorFilter, Separator::none);
  }
  EndLine(console);
}

}  // namespace

void AskSettings(RunState& state) {
  ShowPicture(state);
  if (AskMode(state) == 'D') {
    AskResolution(state);
  } else {
    AskScaleFactors(state);
  }
  EndLine(state.console);
  AskLayer(state);
  ShowFilterHint(state);
  AskFilter(state);
  SetWireWidth(state.settings);
}

}  // namespace pixtrace
