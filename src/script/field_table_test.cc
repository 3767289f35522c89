#include "script/field_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <random>
#include <vector>

#include "io/files.h"
#include "os/platform-fake.h"
#include "script/rect_lines.h"
#include "text/number_format.h"
#include "text/text_writer.h"

namespace pixtrace {
namespace {

// Scales of every kind: the usual ones, negative, ones whose coordinates
// overflow the field into the "%" forms, and ones too small to show.
const std::vector<float> kScales = {1.0f,
                                    1.0f / 600,
                                    0.0254f,
                                    2.5f,
                                    -1.0f / 600,
                                    -3.75f,
                                    123.456f,
                                    30.5f,
                                    1e3f,
                                    1e6f,
                                    -1e7f,
                                    1e30f,
                                    FLT_MAX,
                                    1e-9f,
                                    3e-7f,
                                    -4e-7f,
                                    std::numeric_limits<float>::denorm_min(),
                                    0.0f,
                                    -0.0f};

// Columns and rows at the table's edges, beyond it and at random, each
// asked for twice so that the second comes from the table.
std::vector<int32_t> Indices(std::mt19937& random) {
  std::vector<int32_t> indices = {0, 1, 2, 32767, 32768, 32769, 40000, 1, 32768};
  std::uniform_int_distribution<int32_t> any(0, 32768);
  for (int i = 0; i < 60; ++i) indices.push_back(any(random));
  const std::size_t first = indices.size();
  for (std::size_t i = 0; i < first; ++i) indices.push_back(indices[i]);
  return indices;
}

class TableLines : public ::testing::Test {
 protected:
  TableLines() {
    lines.Open("LINES.SCR", bitmap);
    reference.Open("REF.SCR", bitmap);
  }
  void ExpectSame() {
    lines.Close();
    reference.Close();
    ASSERT_EQ(fake.files["LINES.SCR"], fake.files["REF.SCR"]);
    EXPECT_FALSE(fake.files["REF.SCR"].empty());
  }

  FakePlatform fake;
  BitmapFile bitmap{fake};
  ScriptFile lines{fake};
  ScriptFile reference{fake};
};

TEST_F(TableLines, RectLinesMatchTheFormattedWrites) {
  std::mt19937 random(17);
  for (const RectTexts* texts : {&kWholeImageTexts, &kLineByLineTexts}) {
    for (float scaleX : kScales) {
      // Each X scale with a Y scale of another kind.
      const float scaleY = kScales[static_cast<std::size_t>(random()) % kScales.size()];
      SCOPED_TRACE(testing::Message() << scaleX << " " << scaleY);
      const std::vector<int32_t> starts = Indices(random);
      std::uniform_int_distribution<int32_t> rows(1, 32767);
      RectLines rects(lines, *texts, scaleX, scaleY, {});
      for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        const int32_t x0 = starts[i];
        const int32_t x1 = std::max(x0 + 1, starts[i + 1]);
        const int32_t r = rows(random);
        rects.StartRow(r);
        rects.Start(x0);
        rects.End(x1);
        const double sx = scaleX;
        const double sy = scaleY;
        WriteFormatted(reference, texts->startX, (static_cast<double>(x0) - 0.5) * sx,
                       Separator::none);
        WriteFormatted(reference, texts->startY, (static_cast<double>(r) - 0.5) * sy,
                       Separator::none);
        WriteFormatted(reference, texts->endX, (static_cast<double>(x1 - 1) + 0.5) * sx,
                       Separator::none);
        WriteFormatted(reference, texts->endY, (static_cast<double>(r) + 0.5) * sy,
                       Separator::lineEnd);
      }
    }
  }
  ExpectSame();
}

// Rows one after another (a row's Y1 is the Y2 of the row before), the
// same row again and rows skipped, at Y scales of every kind, also where
// the fields overflow from one row to the next: the formatted lines.
TEST_F(TableLines, RowsOneAfterAnotherMatchTheFormattedWrites) {
  std::mt19937 random(29);
  const int32_t steps[] = {1, 1, 0, 1, 2, 1, -1, 1};
  for (const RectTexts* texts : {&kWholeImageTexts, &kLineByLineTexts}) {
    for (float scaleY : kScales) {
      SCOPED_TRACE(testing::Message() << scaleY);
      RectLines rects(lines, *texts, 1.0f, scaleY, {});
      for (const int32_t first :
           {1, 9, 149, 32760, std::uniform_int_distribution<int32_t>(1, 30000)(random)}) {
        int32_t r = first;
        for (const int32_t step : steps) {
          r += step;
          rects.StartRow(r);
          for (const int32_t x0 : {3, 40}) {
            rects.Start(x0);
            rects.End(x0 + 2);
            WriteFormatted(reference, texts->startX, static_cast<double>(x0) - 0.5,
                           Separator::none);
            WriteFormatted(reference, texts->startY,
                           (static_cast<double>(r) - 0.5) * static_cast<double>(scaleY),
                           Separator::none);
            WriteFormatted(reference, texts->endX, static_cast<double>(x0 + 1) + 0.5,
                           Separator::none);
            WriteFormatted(reference, texts->endY,
                           (static_cast<double>(r) + 0.5) * static_cast<double>(scaleY),
                           Separator::lineEnd);
          }
        }
      }
    }
  }
  ExpectSame();
}

TEST_F(TableLines, TableStartsOverForAnotherScale) {
  FieldTable table([](int32_t index, float scale) {
    return static_cast<double>(index) * static_cast<double>(scale);
  });
  char out[32];
  for (float scale : {2.0f, 3.0f, 2.0f, -0.0f, 0.0f}) {
    table.Use(scale);
    for (int32_t index : {5, 5, 40000}) {
      char expected[32];
      const int size = table.Append(out, index);
      ASSERT_EQ(size, AppendCoordField(expected, index * static_cast<double>(scale)));
      EXPECT_EQ(std::string(out, static_cast<std::size_t>(size)),
                std::string(expected, static_cast<std::size_t>(size)));
    }
  }
}

// Room reserved ahead, for fewer indices than asked for, for more, or
// beyond the table: the same fields and marks as a table grown as asked.
TEST_F(TableLines, ReservedTableGivesTheFieldsOfAGrownOne) {
  const FieldTable::Value value = [](int32_t index, float scale) {
    return (static_cast<double>(index) - 0.5) * static_cast<double>(scale);
  };
  std::mt19937 random(23);
  for (const int32_t lastIndex : {-1, 0, 1, 100, 16000, 32768, 40000}) {
    FieldTable grown(value), reserved(value);
    for (float scale : kScales) {
      SCOPED_TRACE(testing::Message() << lastIndex << " " << scale);
      grown.Use(scale, 0.25);
      reserved.Use(scale, 0.25);
      reserved.Reserve(lastIndex);
      for (const int32_t index : Indices(random)) {
        char expected[32], out[32];
        const int size = grown.Append(expected, index);
        ASSERT_EQ(reserved.Append(out, index), size);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(size)),
                  std::string(expected, static_cast<std::size_t>(size)));
        EXPECT_EQ(reserved.marked(), grown.marked());
      }
    }
  }
}

}  // namespace
}  // namespace pixtrace
