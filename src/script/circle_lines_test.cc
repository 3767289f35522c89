#include "script/circle_lines.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "io/line_tally.h"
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
      CircleLines circles(lines, scaleX, scaleYUsed, {});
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

// A column's circles given as rows one after another: the same file, the
// same error at the same circle and the same tally as one Write each, over
// many buffers, on a disk that fails at some byte or never.
TEST(CircleLines, RowsInOneGoAsOneWriteEach) {
  std::mt19937 random(3);
  std::vector<std::vector<int32_t>> columns(300);
  for (auto& rows : columns) {
    for (int32_t r = 0; r < 3000; ++r)
      if (random() % 7 == 0) rows.push_back(r);
  }
  for (const long failAfter : {-1L, 262100L, 3000017L}) {
    std::string files[2];
    LineTally tallies[2];
    long written[2] = {0, 0};
    for (const int road : {0, 1}) {
      FakePlatform fake;
      fake.failingOutputPath = "T.SCR";
      fake.writeFailsAfter = failAfter;
      fake.writeError = ErrorNumber::diskFull;
      BitmapFile noBitmap(fake);
      ScriptFile out(fake);
      out.Open({ScriptTarget::Kind::created, "T.SCR", &tallies[road]}, noBitmap);
      CircleLines lines(out, 0.5f, 1.5f, {1, -2});
      long& circles = written[road];
      try {
        for (std::size_t c = 0; c < columns.size(); ++c) {
          lines.StartColumn(static_cast<int32_t>(c));
          const std::vector<int32_t>& rows = columns[c];
          if (road == 0) {
            std::size_t i = 0;
            lines.Rows([&](int32_t& row) {
              if (i == rows.size()) return false;
              row = rows[i++];
              ++circles;
              return true;
            });
          } else {
            for (const int32_t row : rows) {
              ++circles;
              lines.Write(row);
            }
          }
        }
        out.Close();
      } catch (const RunError&) {
        out.CloseQuietly();
      }
      files[road] = fake.files["T.SCR"];
    }
    SCOPED_TRACE(::testing::Message() << "failing after " << failAfter);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(tallies[0].bytes, tallies[1].bytes);
    EXPECT_EQ(tallies[0].circleLines, tallies[1].circleLines);
    if (failAfter < 0) {
      EXPECT_GT(tallies[0].circleLines, 100000);
    }
  }
}

}  // namespace
}  // namespace pixtrace
