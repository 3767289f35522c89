/*
 * Turns the parsed options, and for other formats the picture's own facts, into the run's scale,
 * grid unit, layer, contour, value and shift. One of the two Apply functions runs first and fixes
 * the scales. FinishSettings and OriginShift then build on those scales, so calling them earlier
 * would use old ones. TakeValue needs just the colour table and hands its index to FinishSettings.
 * ResolutionNote changes nothing and repeats the choices of ApplyPictureSettings in words, so the
 * two must be kept in step.
 */
#include "cli/conversion_settings.h"

#include <cmath>
#include <cstdio>

#include "dialog/settings_rules.h"

namespace pixtrace {

namespace {

// What the options set besides the scale, however the scale was found.
void ApplyDrawingOptions(const CommandLine& line, RunSettings& settings) {
  SetLayer(settings, line.layer.value_or(kDefaultLayer));
  if (line.contour) settings.contour = *line.contour;
  settings.fullYApart = true;
}

}  // namespace

void ApplyCommandLineSettings(const CommandLine& line, RunSettings& settings, UnitNames& units) {
  if (line.scaleX) {
    // The dialog's S: the unit (J keeps the one in force), then X and Y.
    if (line.unit) SetGridUnit(units, UnitKey(*line.unit));
    // scaleY is read without a test, so it must be set whenever scaleX is.
    SetScaleFactors(settings, *line.scaleX, *line.scaleY);
  } else {
    SetResolution(settings, units, line.dpi.value_or(kDefaultResolution));
  }
  ApplyDrawingOptions(line, settings);
}

void ApplyPictureSettings(const CommandLine& line, const PictureFacts& facts, RunSettings& settings,
                          UnitNames& units) {
  // The width wins where both are given. The pixel count of the same side is taken below and must
  // not be zero, as it divides the length.
  const std::optional<CommandLine::Length> length = line.width ? line.width : line.height;
  if (length) {
    const int32_t pixels = line.width ? facts.width : facts.height;
    SetGridUnit(units, UnitKey(length->unit));
    // A width of 50 over 1000 pixels gives 0.05 units a pixel. Both axes get this scale, so the
    // picture keeps its proportions.
    const auto scale = static_cast<float>(length->value / pixels);
    SetScaleFactors(settings, scale, scale);
  } else if (line.dpiFromFile) {
    // An SVG is rendered at 96 pixels per inch, its own px.
    const double dpi = facts.format == "SVG" ? 96 : facts.dpiX.value_or(kDefaultResolution);
    SetResolution(settings, units, static_cast<float>(dpi));
    // Pixels that are not square: X keeps the scale SetResolution has just stored, so this must
    // follow that call, and Y becomes 1 / dpiY.
    if (facts.dpiY && facts.dpiX && *facts.dpiY != *facts.dpiX)
      SetScaleFactors(settings, settings.scaleX, static_cast<float>(1.0 / *facts.dpiY));
  } else {
    // This call applies the drawing options itself, hence the early return.
    ApplyCommandLineSettings(line, settings, units);
    return;
  }
  ApplyDrawingOptions(line, settings);
}

std::string ResolutionNote(const CommandLine& line, const PictureFacts& facts) {
  // This test must come first: an SVG without a resolution is drawn at 96 dpi, so the next note
  // would name the wrong figure.
  if (facts.format == "SVG") return std::string();
  if (line.dpiFromFile && !facts.dpiX)
    return "the file names no resolution: drawn at " +
           std::to_string(static_cast<int>(kDefaultResolution)) + " dpi";
  if (!facts.dpiX || line.dpiFromFile || line.scaleX) return std::string();
  // The resolution used, where it is one.
  if (line.width || line.height) return std::string();
  const double used = line.dpi.value_or(kDefaultResolution);
  if (std::abs(*facts.dpiX - used) < 0.5) return std::string();
  char text[160];
  std::snprintf(text, sizeof text,
                "the file's own resolution is %.0f dpi, drawn at %.0f dpi (--dpi file takes the "
                "file's)",
                *facts.dpiX, used);
  return text;
}

ValueTaken TakeValue(const ValueChoice& choice, const ColorTable& table) {
  // The index starts at 0 and stays there when a colour lookup finds nothing.
  ValueTaken taken;
  switch (choice.kind) {
    case ValueChoice::Kind::index:
      taken.index = choice.index;
      taken.why = "as given";
      break;
    case ValueChoice::Kind::darkest:
      if (const auto darkest = DarkestColor(table)) {
        taken.index = *darkest;
        taken.why = "the darkest colour of the colour table";
      } else {
        taken.why = "the bitmap has no colour table; 0 as the dialog's default";
      }
      break;
    case ValueChoice::Kind::nearest:
      if (const auto nearest = NearestColor(table, choice.rgb)) {
        taken.index = *nearest;
        taken.why = "the colour table's nearest colour to " + choice.text;
      } else {
        taken.why = "the bitmap has no colour table to find " + choice.text + " in; 0 instead";
      }
      break;
  }
  // An index past the table's end leaves the colour unset. A negative one becomes huge in the cast
  // and fails the same test.
  if (static_cast<std::size_t>(taken.index) < table.colors.size())
    taken.color = table.colors[static_cast<std::size_t>(taken.index)];
  return taken;
}

DrawingShift OriginShift(const std::optional<OriginChoice>& origin, int32_t width, int32_t height,
                         const RunSettings& settings) {
  if (!origin) return {};
  // The cell in column c and row r is centred on (c, r) cells: the picture
  // spans columns -0.5 .. width - 0.5 and rows 0.5 .. height + 0.5.
  const auto scaleX = static_cast<double>(settings.scaleX);
  const auto scaleY = static_cast<double>(settings.scaleY);
  // For 100 x 50 cells at scale 1 the corner is (-0.5, 0.5), so lowerLeft shifts by (0.5, -0.5)
  // and center by (-49.5, -25.5).
  const double left = -0.5 * scaleX, bottom = 0.5 * scaleY;
  switch (origin->kind) {
    case OriginChoice::Kind::lowerLeft: return {-left, -bottom};
    case OriginChoice::Kind::center:
      return {-(static_cast<double>(width) - 1) / 2 * scaleX,
              -(static_cast<double>(height) + 1) / 2 * scaleY};
    case OriginChoice::Kind::point: break;
  }
  return {origin->x - left, origin->y - bottom};
}

void FinishSettings(const ValueTaken& value, RunSettings& settings) {
  SetColorFilter(settings, value.index);
  SetWireWidth(settings);
}

}  // namespace pixtrace
