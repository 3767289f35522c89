#include "script/packed_rects.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "io/files.h"
#include "io/line_tally.h"
#include "model/mark_grid.h"
#include "model/packed_marks.h"
#include "os/platform-fake.h"
#include "script/row_rects.h"
#include "text/number_format.h"

namespace pixtrace {
namespace {

// The lines of one row written both ways, each into its own "BMP.SCR",
// and the tallies of what reached the files.
struct BothWays {
  std::string packed;
  std::string bytes;
  LineTally packedTally;
  LineTally bytesTally;
};

void ExpectSameTallies(const BothWays& lines) {
  EXPECT_EQ(lines.packedTally.bytes, lines.bytesTally.bytes);
  EXPECT_EQ(lines.packedTally.rectLines, lines.bytesTally.rectLines);
  EXPECT_EQ(lines.packedTally.overflowedField, lines.bytesTally.overflowedField);
}

// The row is written as `rows` rows from rowNumber on: from the second on,
// its fields come from the table.
BothWays WriteBothWays(const std::vector<bool>& cells, int32_t rowPixels, int32_t rowNumber,
                       float scaleX, float scaleY, const RectTexts& texts = kWholeImageTexts,
                       int32_t rows = 1) {
  const auto width = static_cast<int32_t>(cells.size());
  BothWays result;
  for (bool packedRoad : {true, false}) {
    FakePlatform fake;
    BitmapFile noBitmap(fake);
    ScriptFile out(fake);
    out.Open({ScriptTarget::Kind::created, "BMP.SCR",
              packedRoad ? &result.packedTally : &result.bytesTally},
             noBitmap);
    RectLines lines(out, texts, scaleX, scaleY, {});
    if (packedRoad) {
      PackedMarks marks;
      marks.Create(rowNumber, rowPixels);
      for (int32_t c = 0; c < width; ++c) {
        if (cells[static_cast<std::size_t>(c)]) {
          marks.Row(rowNumber)[static_cast<std::size_t>(c) / 64] |= uint64_t{1} << (c % 64);
        }
      }
      for (int32_t row = rowNumber; row < rowNumber + rows; ++row)
        WritePackedRowRects(lines, marks.Row(rowNumber), width, row);
    } else {
      MarkGrid grid;
      grid.Create(rowNumber, rowPixels);
      for (int32_t c = 0; c < width; ++c)
        grid.Set(rowNumber, c, cells[static_cast<std::size_t>(c)]);
      for (int32_t row = rowNumber; row < rowNumber + rows; ++row)
        WriteRowRects(lines, grid, rowNumber, width, row);
    }
    out.Close();
    (packedRoad ? result.packed : result.bytes) = fake.files["BMP.SCR"];
  }
  return result;
}

TEST(PackedRowRects, WorkedExample) {
  // Width 6, scales 2, row 2 holding 0 1 1 0 0 1.
  BothWays lines = WriteBothWays({false, true, true, false, false, true}, 8, 2, 2, 2);
  EXPECT_EQ(lines.packed,
            "RECT (     1.000000      3.000000) (     5.000000       5.000000);\r\n"
            "RECT (     9.000000      3.000000) (    11.000000       5.000000);\r\n");
  EXPECT_EQ(lines.packed, lines.bytes);
}

TEST(PackedRowRects, SameLinesAsTheByteGridOnRandomRows) {
  std::mt19937 random(99);
  const float scales[] = {1.0f, 1.0f / 600, -2.5f, 0.001f, 123456.7f};
  for (int trial = 0; trial < 500; ++trial) {
    // Widths that end a word, where the last run ends in the word after.
    const int32_t width =
        trial % 11 == 0 ? 64 * (1 + trial % 4) : 1 + static_cast<int32_t>(random() % 300);
    const int32_t rowPixels = (width + 7) / 8 * 8 + (trial % 3 == 0 ? 64 : 0);
    const double density = (trial % 7) / 6.0;
    std::bernoulli_distribution set(density);
    std::vector<bool> cells(static_cast<std::size_t>(width));
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // Long runs as well as single cells.
      cells[c] = trial % 2 ? set(random) : (c / (1 + trial % 70)) % 2 == 0;
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", width " << width);
    // Both modes' texts: the line-by-line pieces are short enough to be
    // held whole.
    for (const RectTexts* texts : {&kWholeImageTexts, &kLineByLineTexts}) {
      const BothWays lines = WriteBothWays(cells, rowPixels, 1 + trial % 40, scales[trial % 5],
                                           scales[(trial / 5) % 5], *texts, 1 + trial % 3);
      EXPECT_EQ(lines.packed, lines.bytes);
      ExpectSameTallies(lines);
    }
  }
}

// X and Y fields on both sides of the widths a table entry holds (15
// characters: 13 as usual, 15 and more where a value overflows and the
// field holds the mark "%"), in one row and across rows whose Y pieces
// grow too wide to be held, or overflow first in a row whose X fields are
// held (row 150 at 6667): the same lines and tallies as the byte grid.
TEST(PackedRowRects, FieldsOnBothSidesOfTheHeldWidths) {
  const int32_t width = 300;
  std::vector<bool> cells(static_cast<std::size_t>(width));
  std::mt19937 random(5);
  for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = c % 2 == 0 || random() % 3 == 0;
  const float scales[] = {1.0f, 6667.0f, -6667.0f, 66667.0f, 666667.0f, 1e9f};
  std::set<int> widths;
  for (const float scale : scales) {
    for (int32_t x = 0; x <= width; ++x) {
      char field[32];
      widths.insert(AppendCoordField(field, HalfBelow(x, scale)));
    }
  }
  for (const int size : {13, 15, 16, 17}) EXPECT_TRUE(widths.count(size) != 0) << size;
  for (const RectTexts* texts : {&kWholeImageTexts, &kLineByLineTexts}) {
    for (const float scaleX : scales) {
      for (const float scaleY : scales) {
        for (const int32_t row : {1, 149, 3000}) {
          SCOPED_TRACE(::testing::Message() << scaleX << " " << scaleY << " row " << row);
          const BothWays lines = WriteBothWays(cells, width, row, scaleX, scaleY, *texts, 3);
          EXPECT_EQ(lines.packed, lines.bytes);
          ExpectSameTallies(lines);
        }
      }
    }
  }
}

// A layer's row holds only the words of its columns: a width that ends a
// word leaves no word after it, and none is read (the sanitizers see one).
TEST(PackedRowRects, ReadsNoWordPastTheWidth) {
  for (const int32_t width : {64, 128, 65, 1, 320}) {
    for (const uint64_t pattern : {~uint64_t{0}, uint64_t{0xA5A5A5A5A5A5A5A5}, uint64_t{1} << 63}) {
      std::vector<uint64_t> words(static_cast<std::size_t>(width + 63) / 64, pattern);
      if (width % 64 != 0) words.back() &= (uint64_t{1} << (width % 64)) - 1;
      std::vector<bool> cells(static_cast<std::size_t>(width));
      for (int32_t c = 0; c < width; ++c)
        cells[static_cast<std::size_t>(c)] =
            (words[static_cast<std::size_t>(c) / 64] >> (c % 64)) & 1;
      const std::string bytes = WriteBothWays(cells, width, 1, 1, 1, kLineByLineTexts).bytes;
      FakePlatform fake;
      BitmapFile noBitmap(fake);
      ScriptFile out(fake);
      out.Open("BMP.SCR", noBitmap);
      RectLines lines(out, kLineByLineTexts, 1, 1, {});
      WritePackedRowRects(lines, words.data(), width, 1);
      out.Close();
      SCOPED_TRACE(::testing::Message() << "width " << width << ", pattern " << pattern);
      EXPECT_EQ(fake.files["BMP.SCR"], bytes);
    }
  }
}

// Many rows into one file, over many of its buffers, on a disk that fails
// at some byte or never: the same file, the same error at the same row,
// and the same tally both ways.
TEST(PackedRowRects, SameFileAsTheByteGridOverManyBuffers) {
  std::mt19937 random(7);
  const int32_t width = 700, height = 120, rowPixels = 704;
  std::vector<std::vector<bool>> rows(static_cast<std::size_t>(height) + 1);
  for (auto& row : rows) {
    row.resize(static_cast<std::size_t>(width));
    for (std::size_t c = 0; c < row.size(); ++c) row[c] = random() % 3 == 0;
  }
  for (const long failAfter : {-1L, 262000L, 1000003L}) {
    std::string files[2];
    LineTally tallies[2];
    int32_t failedRows[2] = {0, 0};
    for (const bool packedRoad : {true, false}) {
      FakePlatform fake;
      fake.failingOutputPath = "T.SCR";
      fake.writeFailsAfter = failAfter;
      fake.writeError = ErrorNumber::diskFull;
      BitmapFile noBitmap(fake);
      ScriptFile out(fake);
      LineTally& tally = tallies[packedRoad ? 0 : 1];
      out.Open({ScriptTarget::Kind::created, "T.SCR", &tally}, noBitmap);
      RectLines lines(out, kLineByLineTexts, 0.5f, 1.5f, {});
      PackedMarks marks;
      marks.Create(height, rowPixels);
      MarkGrid grid;
      grid.Create(height, rowPixels);
      int32_t& row = failedRows[packedRoad ? 0 : 1];
      try {
        for (row = 1; row <= height; ++row) {
          const std::vector<bool>& cells = rows[static_cast<std::size_t>(row)];
          for (int32_t c = 0; c < width; ++c) {
            if (!cells[static_cast<std::size_t>(c)]) continue;
            marks.Row(row)[static_cast<std::size_t>(c) / 64] |= uint64_t{1} << (c % 64);
            grid.Set(row, c, true);
          }
          if (packedRoad) {
            WritePackedRowRects(lines, marks.Row(row), width, row);
          } else {
            WriteRowRects(lines, grid, row, width, row);
          }
        }
        out.Close();
      } catch (const RunError&) {
        out.CloseQuietly();
      }
      files[packedRoad ? 0 : 1] = fake.files["T.SCR"];
    }
    SCOPED_TRACE(::testing::Message() << "failing after " << failAfter);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(failedRows[0], failedRows[1]);
    EXPECT_EQ(tallies[0].bytes, tallies[1].bytes);
    EXPECT_EQ(tallies[0].rectLines, tallies[1].rectLines);
    if (failAfter < 0) {
      EXPECT_GT(files[0].size(), std::size_t{1} << 20);
      EXPECT_EQ(failedRows[0], height + 1);
    }
  }
}

// A row's runs as WritePackedRowRects records them, and the rows after it
// written from that record: the same file and tallies, row for row, as
// the row's words give (both modes' texts, widths on and beside word ends).
TEST(PackedRowRects, RecordedRunsWriteTheSameLinesAsTheirWords) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t width =
        trial % 5 == 0 ? 64 * (1 + trial % 4) : 1 + static_cast<int32_t>(random() % 400);
    std::vector<uint64_t> words(static_cast<std::size_t>(width) / 64 + 2, 0);
    std::bernoulli_distribution set((trial % 7) / 6.0);
    for (int32_t c = 0; c < width; ++c) {
      const bool drawn = trial % 2 ? set(random) : (c / (1 + trial % 50)) % 2 == 0;
      if (drawn) words[static_cast<std::size_t>(c) / 64] |= uint64_t{1} << (c % 64);
    }
    // What lies from the width on is no run.
    words.back() = ~uint64_t{0};
    if (width % 64 != 0)
      words[static_cast<std::size_t>(width) / 64] |= ~uint64_t{0} << (width % 64);
    const RectTexts& texts = trial % 3 == 0 ? kLineByLineTexts : kWholeImageTexts;
    const int32_t rows = 1 + trial % 4;
    std::string files[2];
    LineTally tallies[2];
    std::vector<int32_t> edges;
    for (int way = 0; way < 2; ++way) {
      FakePlatform fake;
      BitmapFile noBitmap(fake);
      ScriptFile out(fake);
      out.Open({ScriptTarget::Kind::created, "BMP.SCR", &tallies[way]}, noBitmap);
      RectLines lines(out, texts, 1.5f, trial % 2 ? 1.0f : 0.001f, {});
      for (int32_t row = 1; row <= rows; ++row) {
        if (way == 0) {
          WritePackedRowRects(lines, words.data(), width, row);
        } else if (row == 1) {
          WritePackedRowRects(lines, words.data(), width, row, edges);
        } else {
          WriteRowRectsOfEdges(lines, edges, row);
        }
      }
      out.Close();
      files[way] = fake.files["BMP.SCR"];
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", width " << width);
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(tallies[1].bytes, tallies[0].bytes);
    EXPECT_EQ(tallies[1].rectLines, tallies[0].rectLines);
    EXPECT_EQ(edges.size() % 2, 0u);
  }
}

}  // namespace
}  // namespace pixtrace
