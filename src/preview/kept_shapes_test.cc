#include "preview/kept_shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixtrace {
namespace {

// Each band drawn from the shapes kept is the band drawn from the shapes
// themselves: bands of several sizes, top to bottom, then from the top
// again, and bands off the bands' rows; tall shapes reaching through many
// bands beside small ones, rings, and shapes beyond the picture.
TEST(KeptShapes, EachBandIsDrawnAsFromTheShapesThemselves) {
  uint32_t seed = 3;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
  std::vector<ScriptRect> rects;
  std::vector<ScriptCircle> circles;
  for (int k = 0; k < 80; ++k) {
    const double x = next() % 500 / 10.0 - 3, y = next() % 400 / 10.0 - 3;
    rects.push_back({x, y, x + next() % 80 / 10.0, y + (k % 5 == 0 ? 30 : next() % 30 / 10.0), 16});
    circles.push_back({y, x, next() % 40 / 10.0, k % 4 == 0 ? 0.5 : 0.0, 16});
  }
  rects.push_back({0, 0, 0.3, 0.2, 16});  // a pitch of 0.2
  auto draw = [&](ScriptSink& sink) {
    for (std::size_t k = 0; k < rects.size(); ++k) {
      sink.Rect(rects[k]);
      if (k < circles.size()) sink.Circle(circles[k]);
    }
  };
  PictureBounds bounds;
  draw(bounds);
  // The band's colours: one layer, so that every colour has its place in
  // the palette of the first band drawn (the rest are added as they come).
  auto rowsOf = [](Raster& raster) {
    raster.MakePalette();
    std::vector<std::vector<Rgb>> rows;
    std::vector<uint8_t> row(static_cast<std::size_t>(raster.Geometry().width));
    for (int32_t y = raster.BandFirst(); y < raster.BandEnd(); ++y) {
      raster.IndexRow(y, row.data());
      const std::vector<Rgb>& palette = raster.ChoosePalette();
      rows.emplace_back();
      for (const uint8_t index : row) rows.back().push_back(palette[index]);
    }
    return rows;
  };
  for (int32_t longestSide : {300, 60}) {
    const RasterGeometry geometry = PlanRaster(bounds, longestSide);
    for (int32_t bandRows : {1, 7, 40}) {
      Raster raster(geometry, bounds.Layers(), bandRows);
      KeptShapes kept(raster, bounds.Rects() + bounds.Circles(), bandRows);
      draw(kept);
      ASSERT_TRUE(kept.Complete());
      std::vector<int32_t> firsts;
      for (int pass = 0; pass < 2; ++pass)
        for (int32_t first = 0; first < geometry.height; first += bandRows) firsts.push_back(first);
      for (int32_t first = 3; first < geometry.height; first += bandRows + 2)
        firsts.push_back(first);
      for (const int32_t first : firsts) {
        Raster plain(geometry, bounds.Layers(), bandRows);
        plain.StartBand(first);
        draw(plain);
        raster.StartBand(first);
        kept.Draw();
        EXPECT_EQ(rowsOf(raster), rowsOf(plain))
            << longestSide << " in bands of " << bandRows << " from " << first;
      }
    }
  }
}

// A script with more shapes than may be kept, or with a wire, is drawn
// but not kept.
TEST(KeptShapes, KeepsNoneOfTooManyOrOfAScriptWithWires) {
  PictureBounds bounds;
  bounds.Rect({0, 0, 4, 1, 16});
  const RasterGeometry geometry = PlanRaster(bounds, kDefaultLongestSide);
  Raster raster(geometry, bounds.Layers(), 1);
  KeptShapes few(raster, 1, 1);
  few.Rect({0, 0, 4, 1, 16});
  EXPECT_TRUE(few.Complete());
  few.Circle({1, 0.5, 0.5, 0, 16});
  EXPECT_FALSE(few.Complete());
  KeptShapes wired(raster, 10, 1);
  const ScriptPoint points[] = {{0, 0}, {1, 1}};
  wired.Wire({points, 0, 16});
  EXPECT_FALSE(wired.Complete());
}

}  // namespace
}  // namespace pixtrace
