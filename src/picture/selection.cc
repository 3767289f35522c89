/*
 * Turns a selection into a DrawRule and applies that rule to decoded rows. ResolveSelection
 * reduces thresholds and palette values to a 256-entry lookup table, and keeps a direct comparison
 * only for an exact colour in a picture without a palette. An automatic threshold needs the
 * histogram of the picture first, gathered row by row with CountBrightness. PackDrawnRow then
 * relies on the rule matching the row: an index rule reads row.index, the other two read row.rgb.
 */
#include "picture/selection.h"

#include <algorithm>
#include <cstdio>

#include "picture/brightness.h"

namespace pixtrace {

namespace {

// The table's nearest colour to `rgb` (smallest squared distance, the first
// of equals).
int32_t NearestIndex(std::span<const uint32_t> palette, uint32_t rgb) {
  int32_t best = 0;
  // Negative means no entry has been compared yet. An empty palette therefore leaves the result at
  // 0.
  int64_t bestDistance = -1;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int64_t r = static_cast<int64_t>(palette[i] >> 16 & 0xFF) - (rgb >> 16 & 0xFF);
    const int64_t g = static_cast<int64_t>(palette[i] >> 8 & 0xFF) - (rgb >> 8 & 0xFF);
    const int64_t b = static_cast<int64_t>(palette[i] & 0xFF) - (rgb & 0xFF);
    const int64_t distance = r * r + g * g + b * b;
    if (bestDistance < 0 || distance < bestDistance) {
      best = static_cast<int32_t>(i);
      bestDistance = distance;
    }
  }
  return best;
}

std::string HexByte(int32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::string PercentText(int64_t millionths) {
  std::string text = std::to_string(millionths / Selection::kPercentUnit);
  int64_t rest = millionths % Selection::kPercentUnit;
  if (rest == 0) return text;
  // Adding the unit keeps the leading zeros of the fraction: for 12'050'000 the rest 50'000
  // becomes "1050000", then "050000", and finally "05" once the zeros at the end are dropped.
  std::string decimals = std::to_string(Selection::kPercentUnit + rest).substr(1);
  while (decimals.back() == '0') decimals.pop_back();
  return text + "." + decimals;
}

void CountBrightness(const PixelRow& row, std::span<const uint32_t> palette, Histogram& histogram) {
  if (!row.index.empty()) {
    // Counting by index first means the brightness is worked out once for each index in use, not
    // once for each pixel.
    std::array<int64_t, 256> byIndex{};
    for (const uint8_t index : row.index) ++byIndex[index];
    for (std::size_t i = 0; i < byIndex.size(); ++i) {
      if (byIndex[i] == 0) continue;
      // An index beyond the palette counts as black, the same choice ResolveSelection makes when
      // it fills its table.
      const uint32_t color = i < palette.size() ? palette[i] : 0;
      histogram[Brightness(color)] += byIndex[i];
    }
    return;
  }
  for (const uint32_t rgb : row.rgb) ++histogram[Brightness(rgb)];
}

int32_t OtsuLevel(const Histogram& histogram) {
  double total = 0, sum = 0;
  for (int y = 0; y < 256; ++y) {
    total += static_cast<double>(histogram[y]);
    sum += static_cast<double>(y) * static_cast<double>(histogram[y]);
  }
  // Split after k: the dark side Y <= k. The variance between the sides,
  // compared with a little room for rounding.
  double below = 0, belowSum = 0, best = -1;
  int first = -1, last = -1;
  for (int k = 0; k < 255; ++k) {
    below += static_cast<double>(histogram[k]);
    belowSum += static_cast<double>(k) * static_cast<double>(histogram[k]);
    const double above = total - below;
    // A split with an empty side has no mean to divide out. A picture of one level has only such
    // splits, so `first` stays -1 and 128 is returned.
    if (below == 0 || above == 0) continue;
    const double meanBelow = belowSum / below, meanAbove = (sum - belowSum) / above;
    const double between = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
    // `best` starts below zero, so the first usable split is taken even if its variance is 0.
    // Later splits that tie within the rounding room only move `last`.
    if (between > best * (1 + 1e-12)) {
      best = between;
      first = last = k;
    } else if (between >= best * (1 - 1e-12)) {
      last = k;
    }
  }
  if (first < 0) return 128;
  // The split after k is the level k + 1. With pixels only at 40 and 200, the splits after 40 to
  // 199 tie, and (40 + 199) / 2 + 1 gives 120.
  return (first + last) / 2 + 1;
}

int32_t LevelOfPercent(int64_t percentMillionths) {
  // The first Y with 100·Y·10^6 >= 255·p·10^6.
  const int64_t wanted = 255 * percentMillionths;
  // Adding step - 1 rounds the division up: 50 % wants 127.5 and gets 128. The clamp holds
  // percentages above 100 to 256, which draws every brightness.
  const int64_t step = 100 * Selection::kPercentUnit;
  return static_cast<int32_t>(std::clamp<int64_t>((wanted + step - 1) / step, 0, 256));
}

ResolvedSelection ResolveSelection(const Selection& selection, std::span<const uint32_t> palette,
                                   const Histogram& histogram) {
  // On a refusal the rule is returned with its empty table, so `refusal` has to be looked at
  // before the rule is used.
  ResolvedSelection resolved;
  DrawRule& rule = resolved.rule;
  const bool hasPalette = !palette.empty();
  if (selection.kind == Selection::Kind::value) {
    const ValueChoice& value = selection.value;
    if (value.kind == ValueChoice::Kind::index) {
      if (!hasPalette || value.index >= static_cast<int32_t>(palette.size())) {
        resolved.refusal =
            hasPalette ? "--value " + value.text + " is not in the picture's colour table of " +
                             std::to_string(palette.size()) + " entries ($0..$" +
                             HexByte(static_cast<int32_t>(palette.size()) - 1) + ")"
                       : "--value " + value.text +
                             " names a colour table entry, and the picture has no colour table: "
                             "give a colour (black, white or #RRGGBB)";
        return resolved;
      }
      rule.by = DrawRule::By::index;
      rule.index = value.index;
    } else if (hasPalette) {
      rule.by = DrawRule::By::index;
      // With a palette, a colour becomes the index of its nearest entry, and from here on it is
      // handled like an index given directly.
      rule.index = NearestIndex(palette, value.rgb);
    } else {
      rule.by = DrawRule::By::color;
      rule.color = value.rgb;
      // This rule has no table to hold the inversion, so the flag goes along for PackDrawnRow to
      // apply to each pixel.
      rule.invert = selection.invert;
      return resolved;
    }
    // Comparing with `invert` by != flips the answer when it is set: either one index is drawn, or
    // all but that one.
    for (std::size_t i = 0; i < rule.drawn.size(); ++i)
      rule.drawn[i] = (static_cast<int32_t>(i) == *rule.index) != selection.invert;
    return resolved;
  }
  int32_t level = 0;
  switch (selection.kind) {
    case Selection::Kind::percent: level = LevelOfPercent(selection.percentMillionths); break;
    case Selection::Kind::level: level = std::clamp(selection.level, 0, 256); break;
    case Selection::Kind::automatic: level = OtsuLevel(histogram); break;
    case Selection::Kind::value: break;
  }
  rule.level = level;
  std::array<uint8_t, 256> byBrightness{};
  // Level 0 draws nothing and level 256 draws everything; `invert` swaps the two.
  for (int y = 0; y < 256; ++y) byBrightness[y] = (y < level) != selection.invert;
  if (!hasPalette) {
    rule.by = DrawRule::By::brightness;
    rule.drawn = byBrightness;
    return resolved;
  }
  rule.by = DrawRule::By::index;
  // The brightness test is settled here for each index, so packing a palette row needs only one
  // lookup a pixel.
  for (std::size_t i = 0; i < rule.drawn.size(); ++i)
    rule.drawn[i] = byBrightness[Brightness(i < palette.size() ? palette[i] : 0)];
  return resolved;
}

int64_t PackDrawnRow(const DrawRule& rule, const PixelRow& row, int32_t width,
                     std::span<unsigned char> packed) {
  const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
  // The bits are only ever set below, never cleared, so old contents must go first.
  std::fill(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(bytes), 0);
  int64_t drawn = 0;
  for (int32_t x = 0; x < width; ++x) {
    bool on = false;
    switch (rule.by) {
      case DrawRule::By::index: on = rule.drawn[row.index[static_cast<std::size_t>(x)]]; break;
      case DrawRule::By::brightness:
        on = rule.drawn[Brightness(row.rgb[static_cast<std::size_t>(x)])];
        break;
      case DrawRule::By::color:
        on = ((row.rgb[static_cast<std::size_t>(x)] & 0xFFFFFF) == rule.color) != rule.invert;
        break;
    }
    if (!on) continue;
    // Pixel 10 sets bit 0x20 of byte 1.
    packed[static_cast<std::size_t>(x) / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    ++drawn;
  }
  return drawn;
}

std::string SelectionText(const Selection& selection, const DrawRule& rule) {
  std::string text;
  const std::string level = rule.level ? " (" + std::to_string(*rule.level) + ")" : "";
  switch (selection.kind) {
    case Selection::Kind::percent:
      text = "threshold " + PercentText(selection.percentMillionths) + " %" + level;
      break;
    case Selection::Kind::level:
      text = "threshold " + std::to_string(selection.level) + level;
      break;
    case Selection::Kind::automatic: text = "threshold auto" + level; break;
    case Selection::Kind::value:
      // A colour chosen from a palette is also named by its index, because ResolveSelection has
      // set one. Only an exact colour keeps the text it was given as.
      text = rule.index
                 ? "value $" + HexByte(*rule.index) + " (" + std::to_string(*rule.index) + ")"
                 : "colour " + selection.value.text;
      break;
  }
  return selection.invert ? text + ", inverted" : text;
}

}  // namespace pixtrace
