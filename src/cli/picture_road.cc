/*
 * Chooses by a BMP's header bytes how it is read, collects its size and resolution, turns the size
 * options into inches, and words the message for a selection that drew nothing. The functions keep
 * no state and do not call one another; each works on what the caller hands it. Header offsets
 * count from the start of the file, so the info header begins at 14.
 */
#include "cli/picture_road.h"

#include <algorithm>

#include "base/little_endian.h"
#include "model/grid_unit.h"

namespace pixtrace {

namespace {

double InchOf(const CommandLine::Length& length) {
  return length.value * MillimetresPerUnit(length.unit) / kMillimetresPerInch;
}

// Adding 127 before the division rounds to the nearest percent: level 2 gives 327 / 255 = 1, where
// plain division would give 0.
std::string PercentOfLevel(int32_t y) { return std::to_string((y * 100 + 127) / 255) + " %"; }

}  // namespace

bool TakesTheBitmapRoad(std::span<const unsigned char> first) {
  const uint32_t headerSize = LittleEndian(first, 14, 4);
  // The 12-byte header has 16-bit sides, so its bit count sits at 24 instead of 28, and it cannot
  // mark top-down rows.
  if (headerSize == 12) return LittleEndian(first, 24, 2) <= 8;
  // Read as signed, because a negative height means the rows are stored top-down.
  const auto height = static_cast<int32_t>(LittleEndian(first, 22, 4));
  return LittleEndian(first, 28, 2) <= 8 && height >= 0;
}

PictureFacts FactsOfBitmap(std::span<const unsigned char> first, const BitmapGeometry& geometry) {
  PictureFacts facts;
  facts.format = "BMP";
  facts.width = geometry.width;
  facts.height = geometry.height;
  // Shorter headers have no resolution fields at 38 and 42; pixel data or a palette would be read
  // there.
  if (LittleEndian(first, 14, 4) >= 40) {
    const uint32_t x = LittleEndian(first, 38, 4), y = LittleEndian(first, 42, 4);
    // Pixels per metre become dots per inch: 11811 gives about 300. Zero means unstated and leaves
    // the field at its default.
    if (x > 0) facts.dpiX = x * 0.0254;
    if (y > 0) facts.dpiY = y * 0.0254;
  }
  return facts;
}

RenderSize RenderSizeOf(const CommandLine& line) {
  RenderSize size;
  size.dpi = line.dpiFromFile ? 96 : line.dpi.value_or(600);
  if (line.width) size.widthInch = InchOf(*line.width);
  if (line.height) size.heightInch = InchOf(*line.height);
  return size;
}

std::string NothingDrawnText(const Selection& selection, const DrawRule& rule,
                             const DrawnTally& tally) {
  // The scans close in from both ends and stop at 255 and 0, so the index stays in range even when
  // every count is zero.
  int32_t darkest = 0, lightest = 255;
  while (darkest < 255 && tally.brightness[static_cast<std::size_t>(darkest)] == 0) ++darkest;
  while (lightest > 0 && tally.brightness[static_cast<std::size_t>(lightest)] == 0) --lightest;
  if (selection.kind == Selection::Kind::value)
    return selection.invert
               ? "every pixel has the colour " + selection.value.text + ", so --invert draws none"
               : "no pixel has the colour " + selection.value.text +
                     ": the script would draw nothing";
  // The threshold in the words it was given: "50 %", or its level.
  const int32_t level = rule.level.value_or(0);
  const std::string threshold = selection.kind == Selection::Kind::percent
                                    ? PercentText(selection.percentMillionths) + " %"
                                    : "level " + std::to_string(level);
  if (selection.invert)
    return "no pixel is as light as " + threshold + " with --invert: the lightest is " +
           PercentOfLevel(lightest) + "; try a lower --threshold or leave out --invert";
  const std::string start = "no pixel is darker than " + threshold;
  // No threshold below white draws a white pixel: there is nothing to suggest.
  if (darkest == 255) return start + ": every pixel is white";
  // Rounds down to a multiple of 5 and adds 5, which lands above the darkest pixel: level 128 is
  // 50 %, so 55 is suggested.
  const int32_t suggestion = std::min(100, darkest * 100 / 255 / 5 * 5 + 5);
  return start + ": the darkest is " + PercentOfLevel(darkest) + "; try --threshold " +
         std::to_string(suggestion) + "% or --invert";
}

std::size_t BandBytes(Platform& platform) {
  // Clamping before the cast keeps the result between 64 KiB and 256 MiB; from 1 GiB free upwards
  // the band no longer grows.
  constexpr double kLeast = 64 << 10, kMost = 256 << 20;
  return static_cast<std::size_t>(std::clamp(platform.FreeMemory() / 4, kLeast, kMost));
}

}  // namespace pixtrace
