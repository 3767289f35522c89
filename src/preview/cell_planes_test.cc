#include "preview/cell_planes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "os/platform-fake.h"
#include "preview/png_writer.h"

namespace pixtrace {
namespace {

void Read(const std::string& script, ScriptSink& sink) {
  FakePlatform fake;
  fake.files["T.SCR"] = script;
  ErrorNumber error{};
  ReadScript(*fake.OpenInput("T.SCR", error), sink);
}

// Random rectangles, discs and rings on a few layers, their coordinates on
// a grid of quarter units, so that many edges fall on pixels' centres and
// edges, where the rounding decides.
std::string RandomScript(std::mt19937& random) {
  std::string script = "GRID MM;\n";
  auto at = [&](int most) { return static_cast<double>(random() % (4 * most)) / 4; };
  const int shapes = 1 + static_cast<int>(random() % 12);
  char line[160];
  for (int k = 0; k < shapes; ++k) {
    const int layers[] = {1, 16, 21, 199, 2};
    std::snprintf(line, sizeof line, "LAYER %d;\n", layers[random() % 5]);
    script += line;
    if (random() % 2 == 0) {
      std::snprintf(line, sizeof line, "RECT (%g %g) (%g %g);\n", at(40), at(30), at(40), at(30));
    } else {
      const double x = at(40), y = at(30);
      std::snprintf(line, sizeof line, "CIRCLE %g (%g %g) (%g %g);\n",
                    random() % 3 == 0 ? 0 : at(3), x, y, x + at(6), y + at(2));
    }
    script += line;
  }
  return script;
}

// The planes on a raster's own pixels draw each pixel as the raster of one
// sample a pixel does: the same palette index in every pixel.
TEST(CellPlanes, DrawWhatTheRasterOfOneSampleDraws) {
  std::mt19937 random(7);
  int compared = 0;
  for (int round = 0; round < 400; ++round) {
    const std::string script = RandomScript(random);
    PictureBounds bounds;
    Read(script, bounds);
    const RasterGeometry geometry = PlanRaster(bounds, 8192);
    if (bounds.Empty() || geometry.samples != 1) continue;
    ++compared;
    Raster raster(geometry, bounds.Layers());
    Read(script, raster);
    raster.MakePalette();
    const std::vector<Rgb> inks = InksOf(bounds.Layers());
    CellPlanes planes(GridOf(geometry), PlaneBytes(GridOf(geometry), inks.size()));
    Read(script, planes);
    ASSERT_TRUE(planes.Usable());
    const std::vector<Rgb> palette = CellPlanes::PaletteOf(inks);
    EXPECT_EQ(raster.MakePalette(), palette) << script;
    const int depth = PngBitDepth(palette.size());
    std::vector<uint8_t> expected(static_cast<std::size_t>(geometry.width));
    std::vector<uint8_t> packed(static_cast<std::size_t>(geometry.width));
    for (int32_t y = 0; y < geometry.height; ++y) {
      raster.IndexRow(y, expected.data());
      planes.PackedRow(inks, CellOffset{}, y, geometry.width, packed.data());
      for (int32_t x = 0; x < geometry.width; ++x) {
        const int bit = x * depth;
        const int index = (packed[static_cast<std::size_t>(bit / 8)] >> (8 - depth - bit % 8)) &
                          ((1 << depth) - 1);
        ASSERT_EQ(index, expected[static_cast<std::size_t>(x)])
            << script << "pixel " << x << ", " << y;
      }
    }
  }
  EXPECT_GT(compared, 200);
}

}  // namespace
}  // namespace pixtrace
