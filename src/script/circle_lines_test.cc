#include "script/circle_lines.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <random>
#include <vector>

#include "os/platform-fake.h"
#include "text/text_writer.h"

namespace pixtrace {
namespace {

// The circle lines, whose Y fields come from tables per row, against the
// four formatted writes, for scales of every kind (negative, overflowing
// the field, too small to show) and rows at the table's edges and at
// random, each row asked for again so that it comes from the table.
TEST(CircleLines, MatchTheFormattedWrites) {
  const std::vector<float> scales = {
      1.0f,    1.0f / 600, 0.0254f, 0.25f,  -1.0f / 600,
      -3.75f,  123.456f,   1e6f,    -1e7f,  1e30f,
      FLT_MAX, 1e-9f,      3e-7f,   -4e-7f, std::numeric_limits<float>::denorm_min(),
      0.0f,    -0.0f};
  FakePlatform fake;
  BitmapFile bitmap(fake);
  ScriptFile lines(fake);
  ScriptFile reference(fake);
  lines.Open("LINES.SCR", bitmap);
  reference.Open("REF.SCR", bitmap);
  std::mt19937 random(23);
  std::uniform_int_distribution<int32_t> anyRow(1, 32767);
  std::uniform_int_distribution<int32_t> anyColumn(0, 32766);
  for (float scaleX : scales) {
    const float scaleY = scales[static_cast<std::size_t>(random()) % scales.size()];
    for (float scaleYUsed : {scaleY, scaleX}) {
      SCOPED_TRACE(testing::Message() << scaleX << " " << scaleYUsed);
      CircleLines circles(lines, scaleX, scaleYUsed);
      std::vector<int32_t> rows = {1, 2, 32767, 32768, 40000};
      for (int i = 0; i < 40; ++i) rows.push_back(anyRow(random));
      for (int pass = 0; pass < 2; ++pass) {
        const int32_t c = anyColumn(random);
        circles.StartColumn(c);
        for (int32_t r : rows) {
          circles.Write(r);
          const double x = static_cast<double>(c) * scaleX;
          const double y = static_cast<double>(r) * scaleYUsed;
          WriteFormatted(reference, "CIRCLE (######.###### ", x, Separator::none);
          WriteFormatted(reference, "######.######) ", y, Separator::none);
          WriteFormatted(reference, "(######.###### ", x, Separator::none);
          WriteFormatted(reference, "######.######);", y + static_cast<double>(scaleYUsed) / 2,
                         Separator::lineEnd);
        }
      }
    }
  }
  lines.Close();
  reference.Close();
  ASSERT_EQ(fake.files["LINES.SCR"], fake.files["REF.SCR"]);
  EXPECT_FALSE(fake.files["REF.SCR"].empty());
}

}  // namespace
}  // namespace pixtrace
