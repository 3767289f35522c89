/*
 * Checks UnpackRow by worked examples and by random rows that are also put through
 * UnpackRowSlotBySlot, the plain rule which its faster roads must equal in marks, counts, errors
 * and bytes read. A RowRig sets up geometry, slot lists, filter, grid and file in one state, and
 * RowsOf makes that state readable as a row source. The state lives on between calls: a second
 * call reads the next stored row, and counts add up. Comparisons therefore use two rigs with equal
 * start values and call the rows in the same order.
 */
#include "bitmap/unpack_row.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "bitmap/header_scan.h"
#include "bitmap/unpack_row_slots.h"
#include "model/pixel_masks.h"
#include "support/bitmap_test_support.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

using bitmaptest::Rig;
using bitmaptest::RowsOf;

// round(8 / bits), as the header scan gives it.
constexpr int32_t kPixelsPerByte[] = {0, 8, 4, 3, 2, 2, 1, 1, 1};

// A rig whose file holds just pixel rows, with the geometry and slot lists
// of `bitsPerPixel` set as the header scan would leave them.
struct RowRig : Rig {
  // `gridRows` is the number of the grid's last row, not a count: 1 gives rows 0 and 1, and 0
  // gives row 0 alone.
  RowRig(int bitsPerPixel, int32_t width, int32_t bytesPerRow, const std::string& rows,
         int32_t colorFilter, int32_t gridRows = 1) {
    BitmapGeometry& g = state->geometry;
    g.bitsPerPixel = bitsPerPixel;
    g.pixelsPerByte = kPixelsPerByte[bitsPerPixel];
    g.width = width;
    g.bytesPerRow = bytesPerRow;
    g.rowPixels = bytesPerRow * g.pixelsPerByte;
    // Takes the depth and slots per byte from the geometry, so these are set before it.
    SelectSlotLists(state->masks, g);
    state->settings.colorFilter = colorFilter;
    // The last column is rowPixels, one more than the slots fill. Unpacking must leave that column
    // alone, which the expected marks check with their final value.
    state->markGrid.Create(gridRows, g.rowPixels);
    Open(rows);
  }
  // The whole row as numbers, rowPixels + 1 of them, so a comparison also covers the fill slots
  // and the column after them.
  std::vector<int> Marks(int32_t row) {
    std::vector<int> marks;
    for (int32_t c = 0; c <= state->markGrid.lastColumn(); ++c) {
      marks.push_back(state->markGrid.Get(row, c));
    }
    return marks;
  }
  float Count(int value) const { return state->colorCounts.count[value]; }
};

// Built byte by byte, so zero bytes are kept, where a string literal would end at the first.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// Rows 1 and 2 through the fast road and the slot rule: the same error (or
// none) and the same marks.
void UnpackTwoRowsBothWays(RowRig& fast, RowRig& slow) {
  for (int32_t r = 1; r <= 2; ++r) {
    const std::optional<ErrorNumber> fastError =
        test::ErrorOf([&] { UnpackRow(RowsOf(*fast.state), fast.state->markGrid, r); });
    const std::optional<ErrorNumber> slowError =
        test::ErrorOf([&] { UnpackRowSlotBySlot(RowsOf(*slow.state), slow.state->markGrid, r); });
    EXPECT_EQ(fastError, slowError);
    // Compared even after an error: the part of the row read before the file ended must be marked
    // alike too.
    EXPECT_EQ(fast.Marks(r), slow.Marks(r));
    // Both roads have failed or neither has, otherwise the check above has already reported it;
    // there is no further row worth reading.
    if (fastError) break;
  }
}

TEST(UnpackRow, OneByteOfEachDepth) {
  struct Case {
    int bits, byte, filter;
    std::vector<int> marks;  // the row's columns, the never-written last one included
    std::vector<std::pair<int, float>> counts;
  };
  // For 0x3C at 4 bits the high nibble 3 is column 0 and the low nibble 12 is column 1, so filter
  // 3 marks 1 0 and filter 12 marks 0 1. In both cases the values 3 and 12 are counted once each.
  const std::vector<Case> cases = {
      {1, 0xA5, 1, {1, 0, 1, 0, 0, 1, 0, 1, 0}, {{0, 4}, {1, 4}}},
      {1, 0xA5, 0, {0, 1, 0, 1, 1, 0, 1, 0, 0}, {{0, 4}, {1, 4}}},
      {4, 0x3C, 3, {1, 0, 0}, {{3, 1}, {12, 1}}},
      {4, 0x3C, 12, {0, 1, 0}, {{3, 1}, {12, 1}}},
      {8, 255, 255, {1, 0}, {{255, 1}}},
      {8, 7, 255, {0, 0}, {{7, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, byte " << c.byte);
    // A width of 8 is at least the slots of one byte at every depth here (8, 2 or 1), so no slot
    // is a fill slot.
    RowRig rig(c.bits, 8, 1, Bytes({c.byte}), c.filter);
    UnpackRow(RowsOf(*rig.state), rig.state->markGrid, 1);
    EXPECT_EQ(rig.Marks(1), c.marks);
    float total = 0;
    for (auto [value, count] : c.counts) {
      EXPECT_EQ(rig.Count(value), count);
      total += count;
    }
    // The sum over the whole table shows that no value outside the expected ones was counted.
    float all = 0;
    for (float n : rig.state->colorCounts.count) all += n;
    EXPECT_EQ(all, total);
    EXPECT_EQ(rig.state->bitmapFile.bytesRead(), 1);
  }
}

TEST(UnpackRow, FillSlotsAreCountedButNeverMarked) {
  // 10 pixels wide, 4 bytes per row: rowPixels 32; the fill bits are set.
  RowRig rig(1, 10, 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 1);
  UnpackRow(RowsOf(*rig.state), rig.state->markGrid, 1);
  // Columns 0..32: ten pixels, 22 fill slots and the column after the row.
  std::vector<int> expected(33, 0);
  for (int c = 0; c < 10; ++c) expected[static_cast<std::size_t>(c)] = 1;
  EXPECT_EQ(rig.Marks(1), expected);
  // 4 bytes of 8 slots; the 22 fill slots count like pixels.
  EXPECT_EQ(rig.Count(1), 32.0f);
  EXPECT_EQ(rig.state->bitmapFile.bytesRead(), 4);
}

TEST(UnpackRow, AMatchBeyondTheWidthLeavesTheCellAMismatchClearsIt) {
  // Both roads have to treat the fill slots alike, so each is run on the same bytes.
  for (bool slotBySlot : {false, true}) {
    SCOPED_TRACE(slotBySlot);
    // Width 4: columns 4..7 lie beyond it. Byte 0x0F: columns 4..7 hold 1.
    RowRig rig(1, 4, 1, Bytes({0x0F, 0x0F}), 1, 2);
    // Unpacking writes only 0 and 1, so a 5 that is still there marks a cell it did not touch.
    for (int32_t c = 0; c <= 8; ++c) rig.state->markGrid.Set(1, c, 5);
    for (int32_t c = 0; c <= 8; ++c) rig.state->markGrid.Set(2, c, 5);
    auto unpack = slotBySlot ? UnpackRowSlotBySlot : UnpackRow;
    unpack(RowsOf(*rig.state), rig.state->markGrid, 1);
    // With filter 1 the zeros in columns 0..3 are mismatches and are cleared. The ones in 4..7
    // match beyond the width and keep the 5, as does column 8, which has no slot.
    EXPECT_EQ(rig.Marks(1), (std::vector<int>{0, 0, 0, 0, 5, 5, 5, 5, 5}));
    // The same byte with the filter turned round: columns 0..3 now match inside the width, and
    // 4..7 are mismatches, which are cleared even beyond it.
    rig.state->settings.colorFilter = 0;
    unpack(RowsOf(*rig.state), rig.state->markGrid, 2);
    EXPECT_EQ(rig.Marks(2), (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 5}));
  }
}

TEST(UnpackRow, LineByLineRewritesRowZero) {
  // A grid of row 0 alone, which both stored rows are read into in turn. 12 pixels and 4 fill
  // slots make 16 columns, plus the one after them.
  RowRig rig(1, 12, 2, Bytes({0x00, 0x00, 0xFF, 0xFF}), 0, 0);
  UnpackRow(RowsOf(*rig.state), rig.state->markGrid, 0);
  // The fill slots hold the filter value too, but stay 0 because they lie beyond the width.
  EXPECT_EQ(rig.Marks(0), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
  UnpackRow(RowsOf(*rig.state), rig.state->markGrid, 0);
  // No slot of the second row matches, so each mark of the first is cleared. This is why a
  // mismatch must write its 0: the row is not emptied between calls.
  EXPECT_EQ(rig.Marks(0), std::vector<int>(17, 0));
  // Counts run on over both rows: 16 zero slots from the first, 16 one slots from the second.
  EXPECT_EQ(rig.Count(0), 16.0f);
  EXPECT_EQ(rig.Count(1), 16.0f);
}

TEST(UnpackRow, DepthWithoutListFailsAtTheFirstSlotInAFreshRun) {
  // No list is stored for 2 bits, so in a fresh state slot 0 has a divisor of 0. The masked byte
  // is 0 as well, and 0 / 0 is reported as overflow, not as division by zero.
  RowRig rig(2, 4, 1, Bytes({0x00}), 0);
  try {
    UnpackRow(RowsOf(*rig.state), rig.state->markGrid, 1);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, ErrorNumber::overflow);
  }
  // The error is raised before the slot is marked or counted, so marks and counts are as they
  // were.
  EXPECT_EQ(rig.Marks(1), std::vector<int>(5, 0));
  for (float n : rig.state->colorCounts.count) EXPECT_EQ(n, 0.0f);
}

TEST(UnpackRow, DepthWithoutListUsesWhatAnEarlierAttemptLeft) {
  // Three bits after a 4-bit attempt: slots 0 and 1 split by the 4-bit
  // pairs, slot 2 has none and fails after them.
  {
    RowRig rig(3, 3, 1, Bytes({0x3C}), 3);
    // A copy is changed, so the rig's own geometry stays at 3 bits while its lists become those of
    // a 4-bit picture.
    BitmapGeometry four = rig.state->geometry;
    four.bitsPerPixel = 4;
    four.pixelsPerByte = 2;
    // The selected rule is for 2 slots a byte and the picture has 3, so RuleForRows turns to the
    // slot-by-slot road.
    SelectSlotLists(rig.state->masks, four);
    try {
      UnpackRow(RowsOf(*rig.state), rig.state->markGrid, 1);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, ErrorNumber::overflow);
    }
    // Slot 0 gives 3, the filter, and slot 1 gives 12, a mismatch. Slot 2 raises the error before
    // column 2 is written.
    EXPECT_EQ(rig.Marks(1), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(rig.Count(3), 1.0f);
    EXPECT_EQ(rig.Count(12), 1.0f);
  }
  // Two bits after a 1-bit attempt: the four slots are the four high bits.
  {
    RowRig rig(2, 4, 1, Bytes({0xA0}), 1);
    BitmapGeometry one = rig.state->geometry;
    one.bitsPerPixel = 1;
    one.pixelsPerByte = 8;
    SelectSlotLists(rig.state->masks, one);
    // Does not fail: the 1-bit list fills eight slots and only the first four are used. 0xA0
    // starts with the bits 1 0 1 0, and its low four bits are not looked at.
    UnpackRow(RowsOf(*rig.state), rig.state->markGrid, 1);
    EXPECT_EQ(rig.Marks(1), (std::vector<int>{1, 0, 1, 0, 0}));
    EXPECT_EQ(rig.Count(0), 2.0f);
    EXPECT_EQ(rig.Count(1), 2.0f);
  }
}

TEST(UnpackRow, CountersStopAt2To24) {
  for (bool slotBySlot : {false, true}) {
    SCOPED_TRACE(slotBySlot);
    // Seven zeros and a single one.
    RowRig rig(1, 8, 1, Bytes({0x01}), 0);
    // Two below 2^24: the first two of the seven zeros are added, and the other five leave the
    // counter at 16777216.
    rig.state->colorCounts.count[0] = 16777214.0f;
    // Already at the limit, so adding the single one must change nothing.
    rig.state->colorCounts.count[1] = 16777216.0f;
    (slotBySlot ? UnpackRowSlotBySlot : UnpackRow)(RowsOf(*rig.state), rig.state->markGrid, 1);
    EXPECT_EQ(rig.Count(0), 16777216.0f);
    EXPECT_EQ(rig.Count(1), 16777216.0f);
  }
}

TEST(UnpackRow, FileEndingInsideTheRowIsError5AfterCountingWhatWasRead) {
  for (bool slotBySlot : {false, true}) {
    SCOPED_TRACE(slotBySlot);
    // The row needs 4 bytes and the file has 2.
    RowRig rig(1, 24, 4, Bytes({0xFF, 0x00}), 1);
    try {
      (slotBySlot ? UnpackRowSlotBySlot : UnpackRow)(RowsOf(*rig.state), rig.state->markGrid, 1);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, ErrorNumber::illegalFunctionCall);
    }
    // The 16 slots of the two bytes that were read stay counted: eight ones from 0xFF, eight zeros
    // from 0x00.
    EXPECT_EQ(rig.Count(0), 8.0f);
    EXPECT_EQ(rig.Count(1), 8.0f);
  }
}

TEST(UnpackRow, RowsOutsideTheGridAreError9) {
  struct Case {
    const char* name;
    int32_t gridRows, gridColumns, row;
  };
  // A row of 16 slots needs columns up to 15, so a last column of 14 is one short. A `gridRows` of
  // -1 stands for a grid that was never created.
  for (Case c : std::vector<Case>{{"RowBelow", 2, 16, -1},
                                  {"RowAbove", 2, 16, 3},
                                  {"GridTooNarrow", 2, 14, 1},
                                  {"NoGrid", -1, 0, 0}}) {
    SCOPED_TRACE(c.name);
    RowRig rig(1, 16, 2, Bytes({0, 0}), 0);
    if (c.gridRows >= 0) {
      // Replaces the grid that RowRig made to fit, so that the row or the column check of
      // CheckedRow has something to refuse.
      rig.state->markGrid.Create(c.gridRows, c.gridColumns);
    } else {
      rig.state->markGrid = MarkGrid();
    }
    try {
      UnpackRow(RowsOf(*rig.state), rig.state->markGrid, c.row);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, ErrorNumber::subscriptOutOfRange);
    }
  }
}

// The byte-at-a-time road for 1 bit must give exactly the slot-by-slot result.
TEST(UnpackRow, OneBitFastRoadAgreesWithTheSlotRule) {
  std::mt19937 random(1234);
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t bytesPerRow = 1 + static_cast<int32_t>(random() % (trial % 2 ? 6 : 40));
    // From 0, where every slot is a fill slot, to 2 more than the row holds, where none is.
    const int32_t width = static_cast<int32_t>(random() % (bytesPerRow * 8 + 3));
    // -1 and 2 cannot be the value of a 1-bit slot; with them the fast road clears eight cells at
    // a time, beyond the width too.
    const int32_t filter = static_cast<int32_t>(random() % 4) - 1;  // -1..2
    std::string rows;
    for (int i = 0; i < 2 * bytesPerRow; ++i) rows.push_back(static_cast<char>(random()));
    // Some files end inside a row: error 5 after what was read.
    if (trial % 5 == 0) rows.resize(random() % rows.size());
    SCOPED_TRACE(::testing::Message()
                 << "trial " << trial << " width " << width << " filter " << filter);
    RowRig fast(1, width, bytesPerRow, rows, filter, 2);
    RowRig slow(1, width, bytesPerRow, rows, filter, 2);
    for (RowRig* rig : {&fast, &slow}) {
      // The same seed for both rigs gives them the same old cells. Different ones would make the
      // untouched fill cells differ even where the roads agree.
      std::mt19937 cells(trial);
      for (int32_t r = 0; r <= 2; ++r) {
        for (int32_t c = 0; c <= bytesPerRow * 8; ++c) rig->state->markGrid.Set(r, c, cells() % 10);
      }
      // 16777211 is 5 below 2^24, so in the odd trials a sixth zero slot already meets the limit,
      // which the fast road reaches with one sum per piece and the slow one step by step.
      rig->state->colorCounts.count[0] = trial % 2 ? 16777211.0f : 3.0f;
    }
    UnpackTwoRowsBothWays(fast, slow);
    EXPECT_EQ(fast.Count(0), slow.Count(0));
    EXPECT_EQ(fast.Count(1), slow.Count(1));
    EXPECT_EQ(fast.state->bitmapFile.bytesRead(), slow.state->bitmapFile.bytesRead());
  }
}

// The byte-at-a-time roads for the stored 4- and 8-bit lists must give
// exactly the slot-by-slot result: marks, counts (also near 2^24, and rows
// long enough to be counted in integers) and where a short file stops.
TEST(UnpackRow, FourAndEightBitFastRoadsAgreeWithTheSlotRule) {
  std::mt19937 random(4321);
  for (int trial = 0; trial < 400; ++trial) {
    const int bits = trial % 2 ? 4 : 8;
    const int32_t ppb = bits == 4 ? 2 : 1;
    // Every third trial may have up to 700 bytes a row. Pieces of 256 bytes or more are counted by
    // CountStoredSlots through a histogram, shorter ones slot by slot.
    const int32_t bytesPerRow = 1 + static_cast<int32_t>(random() % (trial % 3 ? 20 : 700));
    const int32_t width = static_cast<int32_t>(random() % (bytesPerRow * ppb + 3));
    const int32_t top = bits == 4 ? 16 : 256;
    // -1 and `top` lie just outside the depth's values, so no slot can match them.
    const int32_t filter = static_cast<int32_t>(random() % (top + 2)) - 1;  // -1..top
    std::string rows;
    // Half the trials hold values near the filter, so that runs of matches occur.
    auto value = [&] {
      // The filter, the value before it or the one after. At the ends this leaves the depth's
      // range, and the nibble mask or the cast to char below brings it back.
      const int near = static_cast<int>(random() % 3) - 1 + filter;
      return trial % 4 < 2 ? static_cast<int>(random()) : near;
    };
    for (int i = 0; i < 2 * bytesPerRow; ++i) {
      const int byte = bits == 4 ? (value() & 15) << 4 | (value() & 15) : value();
      rows.push_back(static_cast<char>(byte));
    }
    if (trial % 5 == 0) rows.resize(random() % rows.size());
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " bits " << bits << " width " << width
                                      << " filter " << filter);
    RowRig fast(bits, width, bytesPerRow, rows, filter, 2);
    RowRig slow(bits, width, bytesPerRow, rows, filter, 2);
    for (RowRig* rig : {&fast, &slow}) {
      std::mt19937 cells(trial);
      for (int32_t r = 0; r <= 2; ++r) {
        for (int32_t c = 0; c <= rig->state->markGrid.lastColumn(); ++c) {
          rig->state->markGrid.Set(r, c, cells() % 10);
        }
      }
      for (int v = 0; v < 256; ++v) {
        // The trials that start within 6 of 2^24 are the ones that may have long rows, so the
        // histogram's sums are tested at the limit as well.
        rig->state->colorCounts.count[v] =
            trial % 3 == 0 ? 16777216.0f - static_cast<float>(v % 7) : static_cast<float>(v % 5);
      }
    }
    UnpackTwoRowsBothWays(fast, slow);
    for (int v = 0; v < ColorCounts::kEntries; ++v) ASSERT_EQ(fast.Count(v), slow.Count(v)) << v;
    EXPECT_EQ(fast.state->bitmapFile.bytesRead(), slow.state->bitmapFile.bytesRead());
  }
}

// Counts that nothing shows are left alone, and the rows read without them
// give the same marks, errors and bytes read, on every road and depth.
TEST(UnpackRow, UnshownCountsChangeNothingElse) {
  std::mt19937 random(99);
  for (int trial = 0; trial < 120; ++trial) {
    // 2 bits has no stored list, so those trials check that the slot-by-slot road raises the same
    // error with and without counts.
    const int bits = std::vector<int>{1, 2, 4, 8}[static_cast<std::size_t>(trial % 4)];
    const int32_t bytesPerRow = 1 + static_cast<int32_t>(random() % 40);
    const int32_t width = 1 + static_cast<int32_t>(random() % (bytesPerRow * kPixelsPerByte[bits]));
    const int32_t filter = static_cast<int32_t>(random() % 3);
    std::string rows;
    for (int i = 0; i < 2 * bytesPerRow; ++i) rows.push_back(static_cast<char>(random()));
    if (trial % 3 == 0) rows.resize(random() % rows.size());
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " bits " << bits);
    RowRig counted(bits, width, bytesPerRow, rows, filter, 2);
    RowRig uncounted(bits, width, bytesPerRow, rows, filter, 2);
    uncounted.state->colorCounts.shown = false;
    for (int32_t r = 1; r <= 2; ++r) {
      const auto countedError =
          test::ErrorOf([&] { UnpackRow(RowsOf(*counted.state), counted.state->markGrid, r); });
      const auto uncountedError =
          test::ErrorOf([&] { UnpackRow(RowsOf(*uncounted.state), uncounted.state->markGrid, r); });
      EXPECT_EQ(countedError, uncountedError);
      // Checked before leaving the loop, so the marks of a row that broke off are compared too.
      EXPECT_EQ(counted.Marks(r), uncounted.Marks(r));
      if (countedError) break;
    }
    EXPECT_EQ(counted.state->bitmapFile.bytesRead(), uncounted.state->bitmapFile.bytesRead());
    // The counters start at 0 and must still be 0 after both rows.
    for (float n : uncounted.state->colorCounts.count) ASSERT_EQ(n, 0.0f);
  }
}

TEST(UnpackRow, RoadOfOneFile) {
  Rig rig;
  const std::string file = bitmaptest::RoadBitmap();
  rig.Open(file);
  rig.Scan();
  const BitmapGeometry& g = rig.state->geometry;
  rig.state->markGrid.Create(g.height, g.rowPixels);
  // Stored rows go to grid rows 1..height in file order; row 0 stays empty.
  for (int32_t r = 1; r <= g.height; ++r) UnpackRow(RowsOf(*rig.state), rig.state->markGrid, r);
  // Includes what Scan read: 12800 slots of 1 bit are 1600 bytes, and the other 62 came before the
  // rows.
  EXPECT_EQ(rig.state->bitmapFile.bytesRead(), 1662);
  float total = 0;
  for (float n : rig.state->colorCounts.count) total += n;
  // 100 rows of 128 slots, although the picture is just 100 pixels wide.
  EXPECT_EQ(total, 12800.0f);
  for (int32_t r = 0; r <= 100; ++r) {
    for (int32_t c = 0; c <= 128; ++c) {
      // Row 0 and the columns from 100 on have to be 0, either because no slot reaches them or
      // because they are fill slots in a new grid.
      const bool inside = r >= 1 && c < 100;
      // The pixel is 1 where the sum divides by 5, and the marks are expected where it is 0. In
      // row 1, column 0 gives 0 and so no mark; column 1 gives 7 % 5 = 2, a pixel of 0 and a mark.
      const int pixel = (c * 7 + (r - 1) * 3) % 5 == 0;
      ASSERT_EQ(rig.state->markGrid.Get(r, c), inside && pixel == 0 ? 1 : 0)
          << "row " << r << " column " << c;
    }
  }
}

}  // namespace
}  // namespace pixtrace
