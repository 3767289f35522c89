#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pixtrace {

// The pixel value to draw, as --value named it.
struct ValueChoice {
  enum class Kind {
    darkest,  // not given
    index,    // hex digits: that pixel value
    nearest,  // black, white or #RRGGBB: the table's nearest colour, or that colour exactly
  };
  Kind kind = Kind::darkest;
  int32_t index = 0;  // Kind::index
  uint32_t rgb = 0;   // Kind::nearest, 0xRRGGBB
  std::string text;   // as given, for the summary
};

// Which pixels of a picture are drawn, as the command line names it. One
// rule for every format: by the brightness Y (0..255) of each pixel
// (brightness.h), or by one value.
struct Selection {
  enum class Kind {
    percent,    // 100·Y < 255·p: the default, 50 %, draws the dark pixels
    level,      // Y < T, T a whole number 0..256
    automatic,  // Y < T with T Otsu's level of the picture's histogram
    value,      // the pixels of one palette index, or of one exact colour
  };
  // The percentage p in millionths: 50 % is 50'000'000.
  static constexpr int64_t kPercentUnit = 1'000'000;
  Kind kind = Kind::percent;
  int64_t percentMillionths = 50 * kPercentUnit;
  int32_t level = 0;    // Kind::level
  ValueChoice value;    // Kind::value
  bool invert = false;  // draws the pixels the rest leaves out

  // The dark pixels (the default) and the light ones.
  static Selection Dark() { return {}; }
  static Selection Light() {
    Selection light;
    light.invert = true;
    return light;
  }
};

// One decoded row of a picture, left to right: the pixels of a palette
// picture by index, any other by colour (0xRRGGBB, alpha already composed
// over white).
struct PixelRow {
  std::vector<uint8_t> index;
  std::vector<uint32_t> rgb;
};

// How many pixels of each brightness a picture holds.
using Histogram = std::array<int64_t, 256>;

// Adds the pixels of `row` to `histogram`; `palette` gives the colours of a
// palette picture's indices.
void CountBrightness(const PixelRow& row, std::span<const uint32_t> palette, Histogram& histogram);

// Otsu's level T of a histogram: the split "Y < T" with the largest
// variance between the two sides. Where several splits share it (a picture
// of two levels a < b: every T in a+1..b), the middle one. 128 for a
// picture of one level.
int32_t OtsuLevel(const Histogram& histogram);

// The level T (0..256) of a percentage in millionths: the first Y with
// 100·Y ≥ 255·p.
int32_t LevelOfPercent(int64_t percentMillionths);

// A selection applied to one picture: what each pixel of its rows becomes.
struct DrawRule {
  enum class By { index, brightness, color };
  By by = By::brightness;
  // By::index: drawn[index]; By::brightness: drawn[Y].
  std::array<uint8_t, 256> drawn{};
  uint32_t color = 0;   // By::color
  bool invert = false;  // By::color (the tables hold it already)
  // For the summary: the level of a brightness selection, the index or the
  // colour of a value.
  std::optional<int32_t> level;
  std::optional<int32_t> index;
};

// The rule of `selection` for a picture with `palette` (empty: a picture
// of colours) whose brightness `histogram` is known (needed by
// Kind::automatic only). A value that the picture cannot have is an error
// message in `refusal`.
struct ResolvedSelection {
  DrawRule rule;
  std::string refusal;  // non-empty: a usage error, one line
};
ResolvedSelection ResolveSelection(const Selection& selection, std::span<const uint32_t> palette,
                                   const Histogram& histogram);

// Packs the drawn pixels of `row` (the first `width` pixels) into `packed`,
// a 1-bit row high bit first whose bits past the width are 0, and returns
// how many were drawn. `packed` holds at least (width + 7) / 8 bytes; the
// bytes after those are left as they are.
int64_t PackDrawnRow(const DrawRule& rule, const PixelRow& row, int32_t width,
                     std::span<unsigned char> packed);

// A percentage in millionths as written, without trailing zeros: "50",
// "12.5".
std::string PercentText(int64_t millionths);

// The selection in words for the summary: "threshold 50 % (128)",
// "threshold 100 (100)", "threshold auto (117)", "value $1", with
// ", inverted".
std::string SelectionText(const Selection& selection, const DrawRule& rule);

}  // namespace pixtrace
