/*
 * Writes the same random contour marks twice, from a byte grid into A.SCR and from its packed copy
 * into B.SCR, and expects equal files: WriteContourCircles is the measure for WritePackedCircles.
 */
#include "script/packed_circles.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "io/files.h"
#include "model/mark_grid.h"
#include "os/platform-fake.h"
#include "script/contour_circles.h"
#include "support/test_pictures.h"

namespace pixtrace {
namespace {

using test::PackedOf;

// The circles of packed contour marks are the byte grid's, byte for byte.
TEST(PackedCircles, SameLinesAsTheByteGrid) {
  std::mt19937 random(77);
  const float scales[] = {1.0f, 1.0f / 600, -0.5f, 250000.0f};
  for (int round = 0; round < 150; ++round) {
    // A picture over 512 columns wide needs a second group of eight bands; only every fifth round
    // can get there.
    const int32_t width =
        std::uniform_int_distribution<int32_t>(1, round % 5 == 0 ? 1200 : 200)(random);
    const int32_t height =
        std::uniform_int_distribution<int32_t>(1, round % 10 == 0 ? 300 : 70)(random);
    const int32_t fill = std::uniform_int_distribution<int32_t>(0, 9)(random);
    std::bernoulli_distribution contour(
        std::array{0.0, 0.05, 0.5, 1.0}[static_cast<std::size_t>(round % 4)]);
    std::string scripts[2];
    FakePlatform fake;
    BitmapFile noBitmap(fake);
    ScriptFile bytesOut(fake), packedOut(fake);
    RunSettings settings;
    // scaleX changes each round and scaleY every fourth, so 16 rounds pair all the scales: round 6
    // takes -0.5 and 1/600.
    settings.scaleX = scales[round % 4];
    settings.scaleY = scales[(round / 4) % 4];
    MarkGrid grid;
    grid.Create(height, width + fill);
    for (int32_t r = 1; r <= height; ++r) {
      for (int32_t c = 0; c < width; ++c) grid.Set(r, c, contour(random) ? 2 : 0);
    }
    PackedMarks marks = PackedOf(grid, width, height);
    bytesOut.Open("A.SCR", noBitmap);
    WriteContourCircles(bytesOut, grid, width, height, settings);
    bytesOut.Close();
    packedOut.Open("B.SCR", noBitmap);
    WritePackedCircles(packedOut, marks, width, height, settings);
    packedOut.Close();
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << width << " x " << height);
    // The == within EXPECT_TRUE keeps a mismatch from printing both scripts whole; the trace above
    // names the round and size.
    EXPECT_TRUE(fake.files["A.SCR"] == fake.files["B.SCR"]);
  }
}

}  // namespace
}  // namespace pixtrace
