/*
 * Writes the EAGLE commands that set up a script for drawing, and those that end it, as text lines
 * in the caller's ScriptFile. WritePreamble sets grid, wire width and wire style, leaves the layer
 * to WriteLayerLines and turns the undo log off last. WriteClosing belongs after the drawing,
 * since it turns that log on again.
 */
#include "script/preamble.h"

#include <string>

#include "text/text_conversions.h"
#include "text/text_writer.h"

namespace pixtrace {

void WriteLayerLines(ScriptFile& out, int32_t layer) {
  constexpr Separator none = Separator::none;
  constexpr Separator lineEnd = Separator::lineEnd;
  if (layer > 99) {
    // EAGLE knows no layer above 99 by name until it is defined: BMP<number>.
    WriteText(out, "LAYER ", none);
    WriteNumber(out, layer, none);
    WriteText(out, " BMP", none);
    // The layer is above 99 here, so the dropped character is never a minus: 198 gives BMP198.
    WriteText(out, DecimalText(layer).substr(1), none);  // without the sign position
    WriteText(out, ";", lineEnd);
  }
  WriteText(out, "CHANGE LAYER ", none);
  WriteNumber(out, layer, none);
  WriteText(out, ";", lineEnd);
  WriteText(out, "SET FILL_LAYER ", none);
  WriteNumber(out, layer, none);
  // WriteNumber's trailing blank keeps the two numbers apart: "16 10;".
  WriteText(out, "10;", lineEnd);
}

void WritePreamble(ScriptFile& out, const RunSettings& settings, const UnitNames& units) {
  const int32_t layer = settings.layer;
  constexpr Separator none = Separator::none;
  constexpr Separator lineEnd = Separator::lineEnd;

  WriteText(out, "Grid ", none);
  WriteText(out, units.gridUnit(), none);
  WriteText(out, ";", lineEnd);
  WriteFormatted(out, "Grid ######.######", settings.scaleX, none);
  WriteText(out, " ON;", lineEnd);
  WriteFormatted(out, "CHANGE WIDTH ######.######", settings.wireWidth, none);
  WriteText(out, ";", lineEnd);
  WriteText(out, "SET WIRE_STYLE 2;", lineEnd);
  WriteLayerLines(out, layer);
  WriteText(out, "SET UNDO_LOG OFF;", lineEnd);
}

void WriteClosing(ScriptFile& out) {
  WriteText(out, "SET UNDO_LOG ON;", Separator::lineEnd);
  WriteText(out, "WINDOW FIT;", Separator::lineEnd);
}

}  // namespace pixtrace
