#include "preview/band_threads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixtrace {
namespace {

// The bands drawn on threads from the shapes kept give the palette and
// the rows that drawing and collecting each band in turn gives: the
// shapes kept by the first band's reading or left in a record, on no
// thread beside the caller's, one, three or more than there are bands,
// with the rows kept, or not (each band then drawn again for its rows).
TEST(CollectBandsOnThreads, IsEachBandCollectedInTurn) {
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
  std::vector<ScriptRect> rects;
  std::vector<ScriptCircle> circles;
  const int layers[] = {16, 1, 199};
  for (int k = 0; k < 70; ++k) {
    const double x = next() % 500 / 10.0 - 2, y = next() % 400 / 10.0 - 2;
    rects.push_back(
        {x, y, x + next() % 90 / 10.0, y + (k % 6 == 0 ? 25 : next() % 40 / 10.0), layers[k % 3]});
    circles.push_back(
        {y, x, next() % 50 / 10.0 + 0.2, k % 4 == 0 ? 0.6 : 0.0, layers[(k + 1) % 3]});
  }
  rects.push_back({0, 0, 0.3, 0.1, 16});  // a pitch of 0.1
  auto draw = [&](ScriptSink& sink) {
    for (std::size_t k = 0; k < rects.size(); ++k) {
      sink.Rect(rects[k]);
      sink.Circle(circles[k % circles.size()]);
    }
  };
  PictureBounds bounds;
  ShapeRecord record(bounds);
  record.Record(1000);
  draw(record);
  ASSERT_TRUE(record.Complete());
  const int64_t shapes = bounds.Rects() + bounds.Circles();
  struct Picture {
    std::vector<Rgb> palette;
    std::vector<std::vector<uint8_t>> rows;
  };
  // The palette and rows as the preview takes them after collecting.
  auto picture = [&](Raster& raster, KeptShapes& kept) {
    Picture made;
    made.palette = raster.ChoosePalette();
    std::vector<uint8_t> row(static_cast<std::size_t>(raster.Geometry().width));
    for (int32_t y = 0; y < raster.Geometry().height; ++y) {
      if (!raster.RowsKept() && (y < raster.BandFirst() || y >= raster.BandEnd())) {
        raster.StartBand(y);
        kept.Draw();
      }
      raster.IndexRow(y, row.data());
      made.rows.push_back(row);
    }
    return made;
  };
  for (const int32_t longestSide : {300, 45}) {
    const RasterGeometry geometry = PlanRaster(bounds, longestSide);
    for (const int32_t bandRows : {1, 7, 40}) {
      for (const int64_t budget : {int64_t{0}, int64_t{1} << 20}) {
        Raster plain(geometry, bounds.Layers(), bandRows);
        KeptShapes plainKept(plain, shapes, bandRows);
        plain.KeepRows(budget);
        for (int32_t first = 0; first < geometry.height; first += bandRows) {
          plain.StartBand(first);
          if (first == 0) {
            draw(plainKept);
          } else {
            plainKept.Draw();
          }
          plain.CollectColors();
        }
        const Picture expected = picture(plain, plainKept);
        for (const bool recorded : {false, true}) {
          for (const int threads : {0, 1, 3, 50}) {
            const std::string name = std::to_string(longestSide) + " in bands of " +
                                     std::to_string(bandRows) + ", budget " +
                                     std::to_string(budget) + (recorded ? ", recorded, " : ", ") +
                                     std::to_string(threads) + " threads";
            Raster raster(geometry, bounds.Layers(), bandRows);
            KeptShapes kept(raster, shapes, bandRows);
            raster.KeepRows(budget);
            int32_t from = 0;
            if (recorded) {
              kept.KeepRecorded(record, threads);
            } else {
              draw(kept);
              raster.CollectColors();
              from = bandRows;
            }
            ASSERT_TRUE(kept.Complete()) << name;
            CollectBandsOnThreads(raster, kept, bounds.Layers(), bandRows, from, threads);
            if (from == 0) raster.StartBand(geometry.height);
            EXPECT_EQ(raster.RowsKept(), plain.RowsKept()) << name;
            const Picture made = picture(raster, kept);
            EXPECT_EQ(made.palette, expected.palette) << name;
            EXPECT_EQ(made.rows, expected.rows) << name;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace pixtrace
