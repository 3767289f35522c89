/*
 * Checks the path from a selection to packed bits, mostly on small pictures whose results can be
 * worked out by hand. The threshold cases share a ramp holding each brightness once, so the number
 * of pixels drawn equals the level itself. DrawnOfRamp takes that ramp through the histogram, the
 * resolved rule and the packing in the order a real picture needs. The remaining tests look at the
 * sample arithmetic, Otsu's level, palettes, single values and the summary text.
 */
#include "picture/selection.h"

#include <gtest/gtest.h>

#include "picture/brightness.h"

namespace pixtrace {
namespace {

TEST(Brightness, WholeNumbersByTheRule) {
  EXPECT_EQ(SampleOfBits(1, 1), 255u);
  // 3 · 255 / 31 is about 24.68, and 24 is expected: the fraction is not rounded up.
  EXPECT_EQ(SampleOfBits(3, 5), 24u);
  EXPECT_EQ(SampleOfBits(63, 6), 255u);
  EXPECT_EQ(SampleOfBits(2, 2), 170u);
  EXPECT_EQ(SampleOfMost(0xABCD, 65535), 0xABu);
  EXPECT_EQ(SampleOfMost(7, 15), 119u);
  EXPECT_EQ(SampleOfMost(1000, 1000), 255u);
  // Alpha 0, 127, 128, 255 over white.
  EXPECT_EQ(OverWhite(0, 0), 255u);
  // Black at alpha 127 lets 255 - 127 = 128 of the white through.
  EXPECT_EQ(OverWhite(0, 127), 128u);
  EXPECT_EQ(OverWhite(0, 128), 127u);
  EXPECT_EQ(OverWhite(0, 255), 0u);
  EXPECT_EQ(OverWhite(200, 255), 200u);
  EXPECT_EQ(Brightness(Grey(77)), 77u);
  EXPECT_EQ(Brightness(Rgb(255, 0, 0)), 76u);   // 299 255 / 1000 = 76.245
  EXPECT_EQ(Brightness(Rgb(0, 255, 0)), 150u);  // 149.685 rounds up
  EXPECT_EQ(Brightness(Rgb(0, 0, 255)), 29u);
}

// The pixels drawn of one row holding every brightness 0..255.
int64_t DrawnOfRamp(const Selection& selection, std::vector<int>* drawnLevels = nullptr) {
  PixelRow row;
  for (uint32_t y = 0; y < 256; ++y) row.rgb.push_back(Grey(y));
  Histogram histogram{};
  CountBrightness(row, {}, histogram);
  const ResolvedSelection resolved = ResolveSelection(selection, {}, histogram);
  EXPECT_EQ(resolved.refusal, "");
  // The bytes start as 0xAA so that bits PackDrawnRow failed to clear would show up as extra drawn
  // levels.
  std::vector<unsigned char> packed(32, 0xAA);
  const int64_t drawn = PackDrawnRow(resolved.rule, row, 256, packed);
  if (drawnLevels != nullptr) {
    for (int x = 0; x < 256; ++x)
      if (packed[static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) drawnLevels->push_back(x);
  }
  return drawn;
}

Selection Level(int32_t level, bool invert = false) {
  Selection selection;
  selection.kind = Selection::Kind::level;
  selection.level = level;
  selection.invert = invert;
  return selection;
}

// `kind` is left alone because percent is its default.
Selection Percent(int64_t millionths, bool invert = false) {
  Selection selection;
  selection.percentMillionths = millionths;
  selection.invert = invert;
  return selection;
}

// On the ramp `drawn` is also the level T, which is why the test can compare brightnesses with it
// directly.
struct Edge {
  const char* name;
  Selection selection;
  int64_t drawn;  // of the 256 levels: those below the level
};

// GoogleTest finds this by its name and signature and uses it to print the parameter as its name
// instead of raw bytes.
void PrintTo(const Edge& edge, std::ostream* os) { *os << edge.name; }

class ThresholdEdges : public ::testing::TestWithParam<Edge> {};

// Y < T draws T levels; --invert draws the other 256 - T, never both.
TEST_P(ThresholdEdges, DrawTheLevelsBelowAndInvertTheRest) {
  const Edge& edge = GetParam();
  std::vector<int> drawn, inverted;
  EXPECT_EQ(DrawnOfRamp(edge.selection, &drawn), edge.drawn);
  // The same selection with only the flag changed: the counts must add up to 256, and the two
  // lists must lie on opposite sides of the level.
  Selection invert = edge.selection;
  invert.invert = true;
  EXPECT_EQ(DrawnOfRamp(invert, &inverted), 256 - edge.drawn);
  for (int y : drawn) EXPECT_LT(y, edge.drawn);
  for (int y : inverted) EXPECT_GE(y, edge.drawn);
}

// The percentages test the rounding up: 49.9 % of 255 is 127.245 and gives 128, while 49.8 % is
// 126.99 and gives 127. 100 % gives 255, so pure white is still left out. The names use an
// underscore for the decimal point because GoogleTest allows only letters, digits and underscores
// there.
INSTANTIATE_TEST_SUITE_P(Table, ThresholdEdges,
                         ::testing::Values(Edge{"Level0", Level(0), 0}, Edge{"Level1", Level(1), 1},
                                           Edge{"Level128", Level(128), 128},
                                           Edge{"Level255", Level(255), 255},
                                           Edge{"Level256", Level(256), 256},
                                           Edge{"Percent0", Percent(0), 0},
                                           Edge{"Percent50", Percent(50'000'000), 128},
                                           Edge{"Percent100", Percent(100'000'000), 255},
                                           Edge{"Percent49_9", Percent(49'900'000), 128},
                                           Edge{"Percent49_8", Percent(49'800'000), 127},
                                           Edge{"Default", Selection::Dark(), 128}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Otsu, FallsBetweenTheLevelsOfATwoLevelPicture) {
  Histogram histogram{};
  histogram[40] = 300;
  histogram[200] = 100;
  const int32_t level = OtsuLevel(histogram);
  EXPECT_GT(level, 40);
  EXPECT_LE(level, 200);
  EXPECT_EQ(level, 120);  // the middle of 41..200
  Histogram blackWhite{};
  blackWhite[0] = 5;
  blackWhite[255] = 7;
  // The splits after 0 to 254 tie here, so 128 is their middle: 254 / 2 + 1.
  EXPECT_EQ(OtsuLevel(blackWhite), 128);
  Histogram one{};
  one[90] = 10;
  // The same number by another way: with one level no split has pixels on both sides, and the
  // fixed fallback is returned.
  EXPECT_EQ(OtsuLevel(one), 128);
}

TEST(Otsu, SplitsThreeLevelsAtTheWiderGap) {
  // Splitting after 10 gives 100 · 200 · 125², about 312 million; splitting after 30 gives 200 ·
  // 100 · 220², 968 million, and wins.
  Histogram histogram{};
  histogram[10] = 100;
  histogram[30] = 100;
  histogram[240] = 100;
  const int32_t level = OtsuLevel(histogram);
  EXPECT_GT(level, 30);
  EXPECT_LE(level, 240);
}

TEST(Selection, APaletteIsDrawnByTheBrightnessOfItsColours) {
  // The two greys sit on either side of the default level 128: 0x80 is 128 and is left out, 0x7F
  // is 127 and is drawn.
  const std::vector<uint32_t> palette = {0x000000, 0x808080, 0xFFFFFF, 0x7F7F7F};
  const ResolvedSelection resolved = ResolveSelection(Selection::Dark(), palette, {});
  ASSERT_EQ(resolved.rule.by, DrawRule::By::index);
  EXPECT_EQ(resolved.rule.drawn[0], 1);
  EXPECT_EQ(resolved.rule.drawn[1], 0);
  EXPECT_EQ(resolved.rule.drawn[2], 0);
  EXPECT_EQ(resolved.rule.drawn[3], 1);
  // Entries beyond the table are black.
  EXPECT_EQ(resolved.rule.drawn[200], 1);
}

Selection Value(ValueChoice::Kind kind, int32_t index, uint32_t rgb, const char* text) {
  Selection selection;
  selection.kind = Selection::Kind::value;
  selection.value = {kind, index, rgb, text};
  return selection;
}

TEST(Selection, AValueIsAnIndexOrTheNearestColourOfATable) {
  const std::vector<uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF};
  ResolvedSelection resolved =
      ResolveSelection(Value(ValueChoice::Kind::index, 2, 0, "2"), palette, {});
  EXPECT_EQ(resolved.rule.index, 2);
  EXPECT_EQ(resolved.rule.drawn[2], 1);
  EXPECT_EQ(resolved.rule.drawn[1], 0);
  // 0x10F010 is 16, 15 and 16 away from pure green, a squared distance of 737, far less than to
  // red or blue.
  resolved =
      ResolveSelection(Value(ValueChoice::Kind::nearest, 0, 0x10F010, "#10F010"), palette, {});
  EXPECT_EQ(resolved.rule.index, 1);
  // Index 3 is the first one past a table of three entries.
  resolved = ResolveSelection(Value(ValueChoice::Kind::index, 3, 0, "3"), palette, {});
  EXPECT_EQ(resolved.refusal,
            "--value 3 is not in the picture's colour table of 3 entries ($0..$2)");
}

TEST(Selection, AValueWithoutATableIsThatColourExactly) {
  PixelRow row;
  // The middle pixel differs by one in blue, enough to be left out. Pixels 0 and 2 give the bits
  // 0x80 and 0x20, together 0xA0.
  row.rgb = {0x123456, 0x123457, 0x123456};
  ResolvedSelection resolved =
      ResolveSelection(Value(ValueChoice::Kind::nearest, 0, 0x123456, "#123456"), {}, {});
  std::vector<unsigned char> packed(1);
  EXPECT_EQ(PackDrawnRow(resolved.rule, row, 3, packed), 2);
  EXPECT_EQ(packed[0], 0xA0);
  // An index means nothing without a table, so it is refused rather than taken as a colour.
  EXPECT_NE(ResolveSelection(Value(ValueChoice::Kind::index, 1, 0, "1"), {}, {}).refusal, "");
}

TEST(Selection, NamedInTheSummary) {
  Selection automatic;
  automatic.kind = Selection::Kind::automatic;
  Histogram histogram{};
  histogram[0] = histogram[255] = 1;
  EXPECT_EQ(SelectionText(Selection::Dark(), ResolveSelection(Selection::Dark(), {}, {}).rule),
            "threshold 50 % (128)");
  // 12.5 % of 255 is 31.875, rounded up to 32. The level shown stays the same when inverted.
  EXPECT_EQ(SelectionText(Percent(12'500'000, true),
                          ResolveSelection(Percent(12'500'000, true), {}, {}).rule),
            "threshold 12.5 % (32), inverted");
  EXPECT_EQ(SelectionText(automatic, ResolveSelection(automatic, {}, histogram).rule),
            "threshold auto (128)");
  EXPECT_EQ(SelectionText(Level(7), ResolveSelection(Level(7), {}, {}).rule), "threshold 7 (7)");
}

}  // namespace
}  // namespace pixtrace
