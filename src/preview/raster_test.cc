#include "preview/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace pixtrace {
namespace {

// The picture of `rows` (top row first, '#' drawn) as the program's
// rectangles: one per run, pixel (c, r) centred at (c, r) with scale 1.
template <typename Sink>
void DrawRows(Sink& sink, const std::vector<std::string>& rows, int layer) {
  const int height = static_cast<int>(rows.size());
  for (int i = 0; i < height; ++i) {
    const int r = height - i;  // row 1 at the bottom
    const std::string& row = rows[static_cast<std::size_t>(i)];
    for (std::size_t c = 0; c < row.size();) {
      if (row[c] != '#') {
        ++c;
        continue;
      }
      std::size_t end = c;
      while (end < row.size() && row[end] == '#') ++end;
      sink.Rect(
          {static_cast<double>(c) - 0.5, r - 0.5, static_cast<double>(end) - 0.5, r + 0.5, layer});
      c = end;
    }
  }
}

// Palette indices of every row, top row first, as '0'.. characters.
std::vector<std::string> Indices(Raster& raster) {
  raster.MakePalette();
  std::vector<std::string> rows;
  std::vector<uint8_t> row(static_cast<std::size_t>(raster.Geometry().width));
  for (int32_t y = 0; y < raster.Geometry().height; ++y) {
    raster.IndexRow(y, row.data());
    std::string text;
    for (uint8_t index : row) text += static_cast<char>('0' + index);
    rows.push_back(text);
  }
  return rows;
}

TEST(PlanRaster, OnePixelPerPictureCellAtTheSmallestRectHeight) {
  PictureBounds bounds;
  DrawRows(bounds, {"#..#", "####", ".##."}, 16);
  const RasterGeometry geometry = PlanRaster(bounds, kDefaultLongestSide);
  EXPECT_EQ(geometry.width, 4);
  EXPECT_EQ(geometry.height, 3);
  EXPECT_EQ(geometry.reduction, 1);
  EXPECT_EQ(geometry.samples, 1);
  EXPECT_DOUBLE_EQ(geometry.pixelWidth, 1.0);
  EXPECT_DOUBLE_EQ(geometry.left, -0.5);
  EXPECT_DOUBLE_EQ(geometry.top, 3.5);
}

TEST(PlanRaster, ReducesByAWholeFactorToTheLongestSide) {
  PictureBounds bounds;
  DrawRows(bounds, {"#####"}, 16);
  bounds.Rect({-0.5, -1.5, 0.5, 1.5, 16});  // 5 x 3 cells
  const RasterGeometry geometry = PlanRaster(bounds, 2);
  EXPECT_EQ(geometry.reduction, 3);
  EXPECT_EQ(geometry.samples, 3);
  EXPECT_EQ(geometry.width, 2);
  EXPECT_EQ(geometry.height, 1);
  EXPECT_DOUBLE_EQ(geometry.pixelWidth, 2.5);
}

TEST(Raster, DrawsLayersInOrderWithYUp) {
  const std::vector<std::string> rows = {"#..#", "####", ".##."};
  PictureBounds bounds;
  DrawRows(bounds, rows, 16);
  bounds.Circle({0, 3, 0.5, 0, 199});
  Raster raster(PlanRaster(bounds, kDefaultLongestSide), bounds.Layers());
  DrawRows(raster, rows, 16);
  raster.Circle({0, 3, 0.5, 0, 199});
  EXPECT_EQ(Indices(raster), (std::vector<std::string>{"2001", "1111", "0110"}));
  EXPECT_EQ(raster.MakePalette(), (std::vector<Rgb>{kBackground, LayerColor(16), LayerColor(199)}));
}

TEST(Raster, RingsLeaveTheirMiddleOpen) {
  PictureBounds bounds;
  const ScriptCircle ring = {0, 0, 2, 1, 21};  // from radius 1.5 to 2.5
  bounds.Rect({-2.5, -0.5, -1.5, 0.5, 21});    // a pitch of 1
  bounds.Circle(ring);
  Raster raster(PlanRaster(bounds, kDefaultLongestSide), bounds.Layers());
  raster.Circle(ring);
  const std::vector<std::string> rows = Indices(raster);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[2], "10001");
  EXPECT_EQ(rows[0], "01110");
}

// Reduced pictures are the average of the cells each pixel covers.
TEST(Raster, ReducesByAreaAveraging) {
  const std::vector<std::string> rows = {"#.#.##", ".#.###", "......", "#....."};
  PictureBounds bounds;
  DrawRows(bounds, rows, 1);
  bounds.Rect({-0.5, 0.5, 5.5, 0.5, 1});  // no area: changes nothing
  Raster raster(PlanRaster(bounds, 3), bounds.Layers());
  ASSERT_EQ(raster.Geometry().reduction, 2);
  DrawRows(raster, rows, 1);
  const std::vector<std::string> indices = Indices(raster);
  const std::vector<Rgb>& palette = raster.MakePalette();
  ASSERT_EQ(indices.size(), 2u);
  ASSERT_EQ(indices[0].size(), 3u);
  auto color = [&](int x, int y) { return palette[static_cast<std::size_t>(indices[y][x] - '0')]; };
  const Rgb red = LayerColor(1);
  EXPECT_EQ(color(0, 0),
            (Rgb{static_cast<uint8_t>((red.r + 1) / 2), static_cast<uint8_t>((red.g + 1) / 2),
                 static_cast<uint8_t>((red.b + 1) / 2)}));
  EXPECT_EQ(color(0, 0), color(1, 0));
  EXPECT_EQ(color(2, 0), red);
  EXPECT_EQ(color(0, 1), (Rgb{50, 13, 13}));  // a quarter
  EXPECT_EQ(color(1, 1), kBackground);
}

// A rectangle's part of a pixel row, fewer sample rows than a pixel has,
// has a straighter road than the general one: the same pixels, for rows
// of the program's cells reduced by any factor, rectangles off the cells
// and over each other, on two layers, in one band or several.
TEST(Raster, RectanglesInPartsOfPixelRowsAreDrawnAsByTheGeneralRoad) {
  std::vector<std::string> rows;
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
  for (int r = 0; r < 37; ++r) {
    std::string row;
    for (int c = 0; c < 53; ++c) row += next() % 3 == 0 ? '.' : '#';
    rows.push_back(row);
  }
  std::vector<ScriptRect> others;
  for (int k = 0; k < 40; ++k)
    others.push_back({next() % 500 / 10.0 - 1, next() % 350 / 10.0 - 1, next() % 500 / 10.0 + 4,
                      next() % 350 / 10.0 + 0.3, k % 2 == 0 ? 16 : 1});
  for (int32_t longestSide : {53, 26, 17, 9, 3}) {
    for (int32_t bandRows : {INT32_MAX, 2}) {
      PictureBounds bounds;
      DrawRows(bounds, rows, 16);
      for (const ScriptRect& rect : others) bounds.Rect(rect);
      std::vector<std::string> drawn[2];
      for (bool plainly : {false, true}) {
        const RasterGeometry geometry = PlanRaster(bounds, longestSide);
        Raster raster(geometry, bounds.Layers(), bandRows);
        if (plainly) raster.DrawRectsPlainly();
        for (const ScriptRect& rect : others) raster.Rect(rect);  // the palette, in one band
        DrawRows(raster, rows, 16);
        raster.CollectColors();
        raster.ChoosePalette();
        std::vector<uint8_t> row(static_cast<std::size_t>(geometry.width));
        for (int32_t y = 0; y < geometry.height; ++y) {
          if (y >= raster.BandEnd() || y == 0) {
            raster.StartBand(y);
            for (const ScriptRect& rect : others) raster.Rect(rect);
            DrawRows(raster, rows, 16);
          }
          raster.IndexRow(y, row.data());
          drawn[plainly].emplace_back(row.begin(), row.end());
        }
      }
      EXPECT_EQ(drawn[0], drawn[1]) << longestSide << " " << bandRows;
    }
  }
}

// Rows kept as they are collected, band by band, are the rows each band
// drawn again gives: the palette and every index, for pictures reduced by
// several factors with enough colours that a coarser palette is chosen,
// and where the kept rows outgrow their budget part way (none kept then).
// So are they where the bands after the first are drawn and taken on two
// other rasters in turn and added to the first's in order.
TEST(Raster, RowsKeptWhileCollectingAreTheRowsOfEachBandDrawnAgain) {
  uint32_t seed = 11;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
  std::vector<ScriptRect> rects;
  std::vector<ScriptCircle> circles;
  const int layers[] = {16, 1, 199, 21};
  for (int k = 0; k < 60; ++k)
    rects.push_back({next() % 600 / 10.0 - 1, next() % 400 / 10.0 - 1, next() % 600 / 10.0 + 2,
                     next() % 400 / 10.0 + 0.4, layers[k % 4]});
  for (int k = 0; k < 30; ++k)
    circles.push_back({next() % 600 / 10.0, next() % 400 / 10.0, next() % 80 / 10.0 + 0.2,
                       k % 3 == 0 ? next() % 20 / 10.0 : 0.0, layers[(k + 1) % 4]});
  rects.push_back({0, 0, 0.3, 0.1, 16});  // a pitch of 0.1: 600 x 400 picture pixels
  auto draw = [&](ScriptSink& sink) {
    for (const ScriptRect& rect : rects) sink.Rect(rect);
    for (const ScriptCircle& circle : circles) sink.Circle(circle);
  };
  PictureBounds bounds;
  draw(bounds);
  // Room for a thousand runs: the larger pictures outgrow it part way.
  constexpr int64_t kPartWay = 9000, kEnough = int64_t{1} << 20;
  int partWay = 0;
  for (int32_t longestSide : {300, 70, 31, 12, 5}) {
    const RasterGeometry geometry = PlanRaster(bounds, longestSide);
    for (int32_t bandRows : {1, 3, 7}) {
      for (int64_t budget : {int64_t{0}, kPartWay, kEnough}) {
        std::vector<std::vector<uint8_t>> drawn[3];
        std::vector<Rgb> palettes[3];
        for (int keep : {0, 1, 2}) {
          Raster raster(geometry, bounds.Layers(), bandRows);
          if (keep) raster.KeepRows(budget);
          Raster others[2] = {{geometry, bounds.Layers(), bandRows},
                              {geometry, bounds.Layers(), bandRows}};
          std::vector<Raster::BandColors> taken;
          std::atomic<int64_t> room{0};
          for (int32_t first = 0; first < geometry.height; first += bandRows) {
            if (keep == 2 && first > 0) {
              Raster& other = others[taken.size() % 2];
              other.StartBand(first);
              draw(other);
              taken.push_back(other.TakeBandColors(true, raster.RoomForBandRuns(), room));
              continue;
            }
            raster.StartBand(first);
            draw(raster);
            raster.CollectColors();
          }
          raster.AddBands(taken);
          palettes[keep] = raster.ChoosePalette();
          if (budget != kPartWay) {
            EXPECT_EQ(raster.RowsKept(), keep && budget == kEnough) << budget;
          }
          partWay += keep == 1 && budget == kPartWay && !raster.RowsKept();
          std::vector<uint8_t> row(static_cast<std::size_t>(geometry.width));
          for (int32_t y = 0; y < geometry.height; ++y) {
            if (!raster.RowsKept() && (y < raster.BandFirst() || y >= raster.BandEnd())) {
              raster.StartBand(y);
              draw(raster);
            }
            raster.IndexRow(y, row.data());
            drawn[keep].push_back(row);
            if (raster.RowsKept()) {
              // Packed at each depth the indices fit, as a PNG holds them.
              const uint8_t most = *std::max_element(row.begin(), row.end());
              for (const int depth : {1, 2, 4, 8}) {
                if (most >= 1 << depth) continue;
                const std::size_t bytes = (row.size() * static_cast<std::size_t>(depth) + 7) / 8;
                std::vector<uint8_t> expected(bytes, 0), packed(bytes, 0xA5);
                for (std::size_t x = 0; x < row.size(); ++x)
                  expected[x * static_cast<std::size_t>(depth) / 8] |= static_cast<uint8_t>(
                      row[x] << (8 - depth -
                                 static_cast<int>(x * static_cast<std::size_t>(depth) % 8)));
                raster.PackedKeptRow(y, depth, packed.data());
                EXPECT_EQ(packed, expected) << y << " at " << depth << " bits";
              }
            }
          }
        }
        const std::string name = std::to_string(longestSide) + " " + std::to_string(bandRows) +
                                 " " + std::to_string(budget);
        EXPECT_EQ(palettes[0], palettes[1]) << name;
        EXPECT_EQ(drawn[0], drawn[1]) << name;
        EXPECT_EQ(palettes[0], palettes[2]) << name;
        EXPECT_EQ(drawn[0], drawn[2]) << name;
      }
    }
  }
  EXPECT_GT(partWay, 0);
}

// A shape draws on no pixel row outside the rows it is said to meet: for
// rectangles and circles, filled and rings, on and off the pixels, reduced
// or not, and beyond the picture's edges.
TEST(Raster, AShapeDrawsOnlyOnTheRowsItMeets) {
  uint32_t seed = 5;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
  PictureBounds bounds;
  bounds.Rect({0, 0, 40, 30, 16});
  bounds.Rect({0, 0, 0.5, 0.25, 16});  // a pitch of 0.25: 160 x 120 picture pixels
  for (int32_t longestSide : {200, 37, 9}) {
    const RasterGeometry geometry = PlanRaster(bounds, longestSide);
    for (int k = 0; k < 200; ++k) {
      Raster raster(geometry, bounds.Layers());
      std::pair<int32_t, int32_t> rows;
      const double x = next() % 500 / 10.0 - 5, y = next() % 400 / 10.0 - 5;
      if (k % 2 == 0) {
        const ScriptRect rect = {x, y, x + next() % 100 / 10.0, y + next() % 60 / 100.0, 16};
        raster.Rect(rect);
        rows = raster.RowsOf(rect);
      } else {
        const ScriptCircle circle = {x, y, next() % 50 / 10.0, k % 3 == 0 ? next() % 10 / 10.0 : 0,
                                     16};
        raster.Circle(circle);
        rows = raster.RowsOf(circle);
      }
      raster.MakePalette();
      std::vector<uint8_t> row(static_cast<std::size_t>(geometry.width));
      for (int32_t r = 0; r < geometry.height; ++r) {
        if (r >= rows.first && r < rows.second) continue;
        raster.IndexRow(r, row.data());
        EXPECT_EQ(*std::max_element(row.begin(), row.end()), 0)
            << longestSide << " shape " << k << " row " << r;
      }
    }
  }
}

// Wires are thin lines of their layer: a hairline one pixel wide (along the
// picture's border on its outermost pixels, its corners closed), a wider
// one as wide as it is.
TEST(Raster, DrawsWiresAsThinLines) {
  struct Case {
    const char* name;
    std::vector<ScriptPoint> points;
    double width;
    std::vector<std::string> rows;
  };
  // A 6 x 5 picture of layer 16 (index 1), pitch 1, pixel (c, r) centred
  // at (c, r) with row 1 at the bottom; the wires on layer 199 (index 2).
  const std::vector<std::string> block = {"######", "######", "######", "######", "######"};
  const Case cases[] = {
      {"the border",
       {{-0.5, 0.5}, {5.5, 0.5}, {5.5, 5.5}, {-0.5, 5.5}, {-0.5, 0.5}},
       0,
       {"222222", "211112", "211112", "211112", "222222"}},
      {"an inner outline",
       {{0.5, 1.5}, {3.5, 1.5}, {3.5, 4.5}, {0.5, 4.5}, {0.5, 1.5}},
       0,
       {"111111", "122221", "121121", "121121", "122221"}},
      {"a diagonal",
       {{-0.5, 5.5}, {4.5, 0.5}},
       0,
       {"211111", "121111", "112111", "111211", "111122"}},
      {"two pixels wide",
       {{0.5, 3}, {3.5, 3}},
       2,
       {"111111", "222221", "222221", "111111", "111111"}},
  };
  for (const Case& c : cases) {
    PictureBounds bounds;
    DrawRows(bounds, block, 16);
    const ScriptWire wire = {c.points, c.width, 199};
    bounds.Wire(wire);
    Raster raster(PlanRaster(bounds, kDefaultLongestSide), bounds.Layers());
    ASSERT_EQ(raster.Geometry().width, 6) << c.name;
    DrawRows(raster, block, 16);
    raster.Wire(wire);
    EXPECT_EQ(Indices(raster), c.rows) << c.name;
  }
}

// Long spans over each other (kept per row and merged before they are
// filled) cover exactly their union, also past the merges of a long list.
TEST(Raster, LongSpansOverEachOtherCoverTheirUnion) {
  constexpr int kWidth = 2000;
  std::vector<ScriptRect> rects;
  auto run = [&](int first, int end, int row) {
    rects.push_back({first - 0.5, row - 0.5, end - 0.5, row + 0.5, 16});
  };
  run(0, kWidth, 3);  // the picture's extent on a row of its own
  for (int i = 0; i < 60; ++i) run(i * 13, i * 13 + 300, 2);  // 0..1067, merged often
  run(1200, 1500, 2);
  run(1499, 1800, 2);                                         // touching the one before
  for (int i = 0; i < 40; ++i) run(i * 44, i * 44 + 260, 1);  // 0..1976
  run(1900, kWidth, 1);                                       // to the edge
  PictureBounds bounds;
  for (const ScriptRect& rect : rects) bounds.Rect(rect);
  Raster raster(PlanRaster(bounds, kDefaultLongestSide), bounds.Layers());
  ASSERT_EQ(raster.Geometry().width, kWidth);
  for (const ScriptRect& rect : rects) raster.Rect(rect);
  const std::vector<std::string> rows = Indices(raster);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::string(kWidth, '1'));
  EXPECT_EQ(rows[1], std::string(1067, '1') + std::string(133, '0') + std::string(600, '1') +
                         std::string(200, '0'));
  EXPECT_EQ(rows[2], std::string(kWidth, '1'));
}

}  // namespace
}  // namespace pixtrace
