/*
 * Holds the packed marks, one bit per column, to the forms that define the right answer: the byte
 * grid filled by UnpackRow, whole rows for rows that arrive in random pieces, and plain loops for
 * the vector comparisons. RowsRig builds a fake file with geometry, slot lists and counts, and its
 * Rows() hands out one RowSource that is read row after row. File position and counts carry over
 * from row to row, so a trial reads its rows in order, and two compared roads need a source each.
 * The random input comes from fixed seeds, so a failing trial fails again on the next run.
 */
#include "bitmap/unpack_packed_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "bitmap/bmp_picture.h"
#include "bitmap/picture_source.h"
#include "bitmap/pixel_matches.h"
#include "bitmap/unpack_row.h"
#include "io/files.h"
#include "model/color_counts.h"
#include "model/mark_grid.h"
#include "model/pixel_masks.h"
#include "os/platform-fake.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

using test::ErrorOf;

TEST(PackedMarks, CreateChecksTheBoundsAsTheByteGrid) {
  struct Case {
    int32_t lastRow, lastColumn;
    // No value means that Create must succeed.
    std::optional<ErrorNumber> error;
  };
  constexpr ErrorNumber kOutOfRange = ErrorNumber::subscriptOutOfRange;
  for (Case c :
       {Case{0, 0, std::nullopt}, Case{32767, 32767, std::nullopt}, Case{-1, 5, kOutOfRange},
        Case{5, -1, kOutOfRange}, Case{32768, 5, kOutOfRange}, Case{5, 32768, kOutOfRange}}) {
    SCOPED_TRACE(::testing::Message() << c.lastRow << ", " << c.lastColumn);
    PackedMarks marks;
    EXPECT_EQ(ErrorOf([&] { marks.Create(c.lastRow, c.lastColumn); }), c.error);
    if (!c.error) {
      EXPECT_EQ(marks.lastRow(), c.lastRow);
      EXPECT_EQ(marks.lastColumn(), c.lastColumn);
      // Columns 0..lastColumn are lastColumn + 1 bits, rounded up to whole words: a last column of
      // 0 gives 64 / 64 = 1 word, 32767 gives 32831 / 64 = 512.
      EXPECT_EQ(marks.wordsPerRow(), (static_cast<std::size_t>(c.lastColumn) + 64) / 64);
    }
  }
}

TEST(PackedMarks, NewMarksAreZeroWithAZeroRowAfterTheLast) {
  PackedMarks marks;
  // Columns 0..64 are 65 bits, one more than a word holds, so this is the narrowest row with a
  // second word.
  marks.Create(3, 64);
  EXPECT_EQ(marks.wordsPerRow(), 2u);
  // The last row is 3; row 4 is the extra zero row that Row() must still hand out, and row 5 is
  // the first one refused.
  for (int32_t r = 0; r <= 4; ++r) {
    for (std::size_t w = 0; w < 2; ++w) EXPECT_EQ(marks.Row(r)[w], 0u);
  }
  EXPECT_EQ(ErrorOf([&] { marks.Row(5); }), ErrorNumber::subscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { marks.Row(-1); }), ErrorNumber::subscriptOutOfRange);
  // Bit 0 of word 1 is column 64. Looking at column 63 too, the top bit of word 0, would show an
  // index that is off by one at the word edge.
  marks.Row(2)[1] = 1;
  EXPECT_TRUE(marks.Get(2, 64));
  EXPECT_FALSE(marks.Get(2, 63));
}

// A bitmap file that holds just pixel rows of 1, 4 or 8 bits, with what
// unpacking them reads and counts into.
struct RowsRig {
  FakePlatform fake;
  // Built on `fake`, so `fake` has to stay declared before it.
  BitmapFile bitmapFile{fake};
  BitmapGeometry geometry;
  PixelMasks masks;
  int32_t colorFilter = 0;
  ColorCounts colorCounts;
  MarkGrid markGrid;
  // These two are filled by Rows(), not by the constructor: the geometry, lists and counts they
  // are built from must be set first.
  std::optional<BmpPicture> picture;
  std::optional<RowSource> rows;

  RowsRig(int32_t width, int32_t bytesPerRow, int32_t height, const std::string& rows,
          int32_t filter, int32_t bitsPerPixel = 1)
      : colorFilter(filter) {
    BitmapGeometry& g = geometry;
    g.bitsPerPixel = bitsPerPixel;
    g.pixelsPerByte = 8 / bitsPerPixel;
    g.width = width;
    g.height = height;
    g.bytesPerRow = bytesPerRow;
    // The slots of all the row's bytes, fill slots included: 4 bytes of 4-bit pixels give 8, even
    // where the width is 7.
    g.rowPixels = bytesPerRow * g.pixelsPerByte;
    // Reads the geometry, so it comes after the depth and the slots per byte are set.
    SelectSlotLists(masks, g);
    fake.files["p.bmp"] = rows;
    bitmapFile.Open("p.bmp");
  }
  // Made once, with the file at its first byte.
  RowSource& Rows() {
    // Later calls give the same source, so that row 2 is read from where row 1 ended.
    if (!rows) {
      picture.emplace(bitmapFile, geometry);
      rows.emplace(*picture, geometry, masks, colorFilter, colorCounts);
    }
    return *rows;
  }
};

// A row's bytes for the depth: random, and for 4 and 8 bits mostly of a
// few values (the filter's among them), so that runs of matches and
// mismatches meet the words' edges.
std::string RandomRowBytes(std::mt19937& random, std::size_t size, int32_t bitsPerPixel,
                           int32_t filter) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) {
    int byte = static_cast<int>(random() & 0xFF);
    // Three bytes in four become the filter or the value after it. For filter 255 the sum can be
    // 256, which the cast to char below turns into 0.
    if (bitsPerPixel == 8 && random() % 4 != 0) byte = filter + static_cast<int>(random() % 2);
    if (bitsPerPixel == 4 && random() % 4 != 0) {
      // The mask keeps the neighbour of filter 15 inside a nibble: 16 & 15 is 0.
      const auto nibble = [&] { return (filter + static_cast<int>(random() % 2)) & 15; };
      byte = (nibble() << 4) | nibble();
    }
    bytes.push_back(static_cast<char>(byte));
  }
  return bytes;
}

// The packed row holds exactly the byte grid's marks, and the counts (or
// none, where they are not shown), the bytes read and the error of a file
// that ends inside a row are the same, for every depth with a packed road.
TEST(PackedMarks, UnpackedRowsMatchTheByteGrid) {
  std::mt19937 random(42);
  for (int32_t bits : {1, 4, 8}) {
    // Filters are drawn from 0..values - 1, the range that FitsPackedMarks accepts for the depth.
    const int32_t values = 1 << bits;
    for (int trial = 0; trial < 400; ++trial) {
      // Rows of up to 4 words and beyond, around every word edge.
      const int32_t bytesPerRow = 1 + static_cast<int32_t>(random() % (bits == 8   ? 280
                                                                       : bits == 4 ? 140
                                                                                   : 30));
      const int32_t rowPixels = bytesPerRow * (8 / bits);
      const int32_t width = 1 + static_cast<int32_t>(random() % rowPixels);
      const int32_t height = 1 + static_cast<int32_t>(random() % 4);
      const auto filter = static_cast<int32_t>(random() % values);
      std::string rows =
          RandomRowBytes(random, static_cast<std::size_t>(bytesPerRow * height), bits, filter);
      // The new size is below the full one, so at least one byte is missing and some row of the
      // trial must end in an error. There is always a byte to begin with, so the remainder is
      // defined.
      if (trial % 4 == 0) rows.resize(random() % rows.size());
      SCOPED_TRACE(::testing::Message()
                   << bits << " bits, trial " << trial << ": width " << width << ", " << bytesPerRow
                   << " bytes a row, filter " << filter);
      // Each road gets its own file and counts, since reading moves the one and changes the other.
      RowsRig packed(width, bytesPerRow, height, rows, filter, bits);
      RowsRig bytes(width, bytesPerRow, height, rows, filter, bits);
      ASSERT_TRUE(FitsPackedMarks(packed.geometry, packed.masks, packed.colorFilter));
      for (RowsRig* rig : {&packed, &bytes}) {
        // 16777200 is 16 below 2^24, where the counters stop, and 16777215 is 1 below, so many
        // trials run into the limit in the middle of a row.
        rig->colorCounts.count[0] = trial % 3 ? 5.0f : 16777200.0f;
        rig->colorCounts.count[values - 1] = trial % 7 ? 1.0f : 16777215.0f;
        rig->colorCounts.shown = trial % 5 != 1;  // unshown counts stay as they are
      }
      // Copied after the start values are set, so that unshown counts can be compared with them
      // row by row.
      const ColorCounts before = packed.colorCounts;
      PackedMarks marks;
      // The last column is rowPixels, one beyond the last slot, so both sides have a column that
      // no slot reaches.
      marks.Create(height, rowPixels);
      bytes.markGrid.Create(height, rowPixels);
      // Rows are filled from 1 on; row 0 is not used here.
      for (int32_t r = 1; r <= height; ++r) {
        const auto packedError = ErrorOf([&] { UnpackPackedRow(packed.Rows(), marks, r); });
        const auto bytesError = ErrorOf([&] { UnpackRow(bytes.Rows(), bytes.markGrid, r); });
        ASSERT_EQ(packedError, bytesError);
        for (int v = 0; v < ColorCounts::kEntries; ++v) {
          ASSERT_EQ(packed.colorCounts.count[v], bytes.colorCounts.count[v]) << "value " << v;
        }
        if (!packed.colorCounts.shown) {
          for (int v = 0; v < ColorCounts::kEntries; ++v) {
            ASSERT_EQ(packed.colorCounts.count[v], before.count[v]) << "value " << v;
          }
        }
        EXPECT_EQ(packed.bitmapFile.bytesRead(), bytes.bitmapFile.bytesRead());
        EXPECT_EQ(packed.bitmapFile.atEnd(), bytes.bitmapFile.atEnd());
        // After the error the file has no further row to give. The marks of the row it broke off
        // in are not compared here, only its error, counts and bytes read.
        if (packedError) break;
        // Runs past the width through the fill slots and the extra column, which must be 0 on both
        // sides: the grid starts at 0, and a match in a fill slot leaves its cell alone.
        for (int32_t c = 0; c <= rowPixels; ++c) {
          ASSERT_EQ(marks.Get(r, c), bytes.markGrid.Get(r, c) != 0) << "column " << c;
        }
      }
    }
  }
}

// A picture whose stored rows come in pieces of random sizes (as a file's
// buffer or a compressed row hands them over), so that a piece ends
// anywhere inside a word.
class PiecesSource final : public PictureSource {
 public:
  // `seed` fixes where the pieces end, so each trial cuts its rows differently but repeatably.
  PiecesSource(const BitmapGeometry& geometry, std::string bytes, unsigned seed)
      : geometry_(geometry), bytes_(std::move(bytes)), random_(seed) {}
  const BitmapGeometry& geometry() const override { return geometry_; }
  const ColorTable& colorTable() const override { return colors_; }
  // Gives 1 to `most` bytes. The span is empty only when nothing was asked for or nothing is left,
  // so an empty span can stand for the end.
  std::span<const unsigned char> ReadRowBytes(std::size_t most) override {
    const std::size_t left = bytes_.size() - next_;
    if (most == 0 || left == 0) return {};
    // Two pieces in three are at most 9 bytes, near the 8 bytes that fill a word at 1 bit; the
    // others, up to 200, can cover several words.
    const std::size_t longest = random_() % 3 == 0 ? 200 : 9;
    const std::size_t size = std::min({most, left, 1 + random_() % longest});
    // The span points into bytes_, which is not changed after construction, so it stays valid as
    // long as this object lives.
    const auto* first = reinterpret_cast<const unsigned char*>(bytes_.data()) + next_;
    next_ += size;
    return {first, size};
  }

 private:
  BitmapGeometry geometry_;
  ColorTable colors_;
  std::string bytes_;
  // Offset of the first byte not yet handed out; it never passes the size of bytes_.
  std::size_t next_ = 0;
  std::mt19937 random_;
};

// Rows taken in pieces that end anywhere give the marks of whole rows.
TEST(PackedMarks, RowsInPiecesGiveTheMarksOfWholeRows) {
  std::mt19937 random(43);
  for (int32_t bits : {1, 4, 8}) {
    for (int trial = 0; trial < 200; ++trial) {
      const int32_t bytesPerRow = 1 + static_cast<int32_t>(random() % (bits == 1 ? 40 : 300));
      const int32_t rowPixels = bytesPerRow * (8 / bits);
      const int32_t width = 1 + static_cast<int32_t>(random() % rowPixels);
      const int32_t height = 1 + static_cast<int32_t>(random() % 4);
      const auto filter = static_cast<int32_t>(random() % (1 << bits));
      // The file is not cut short here, so every row is complete and no error is expected.
      const std::string rows =
          RandomRowBytes(random, static_cast<std::size_t>(bytesPerRow * height), bits, filter);
      SCOPED_TRACE(::testing::Message() << bits << " bits, trial " << trial << ": width " << width
                                        << ", " << bytesPerRow << " bytes a row");
      RowsRig whole(width, bytesPerRow, height, rows, filter, bits);
      PiecesSource pieces(whole.geometry, rows, static_cast<unsigned>(trial));
      // Both sources count into the same colorCounts; this test compares marks alone.
      RowSource inPieces(pieces, whole.geometry, whole.masks, filter, whole.colorCounts);
      PackedMarks expected, marks;
      expected.Create(height, rowPixels);
      marks.Create(height, rowPixels);
      for (int32_t r = 1; r <= height; ++r) {
        UnpackPackedRow(whole.Rows(), expected, r);
        UnpackPackedRow(inPieces, marks, r);
        // Compares whole words, so stray bits beyond the last column would show too.
        for (std::size_t w = 0; w < marks.wordsPerRow(); ++w) {
          ASSERT_EQ(marks.Row(r)[w], expected.Row(r)[w]) << "row " << r << ", word " << w;
        }
      }
    }
  }
}

// The vector forms of the comparisons give what the plain loops give, at
// every alignment and for every value.
TEST(PixelMatches, VectorFormsMatchThePlainLoops) {
  std::mt19937 random(64);
  // A comparison reads up to 64 bytes from an offset of at most 15, which ends at byte 79 of these
  // 80.
  std::vector<unsigned char> bytes(64 + 16);
  for (int trial = 0; trial < 2000; ++trial) {
    const auto value = static_cast<unsigned char>(random() & 0xFF);
    for (unsigned char& byte : bytes) {
      // About two bytes in three equal the value, so matches and mismatches are both frequent.
      byte = static_cast<unsigned char>(random() % 3 == 0 ? random() & 0xFF : value);
      // Odd trials give every byte the value's low nibble and keep its high one, so 4-bit matches
      // are common and 8-bit comparisons meet bytes that are only half equal.
      if (trial % 2) byte = static_cast<unsigned char>((byte & 0xF0) | (value & 15));
    }
    // Goes through all 16 offsets, so the loads are not tied to one alignment.
    const unsigned char* at = bytes.data() + trial % 16;
    ASSERT_EQ(MatchesOfEightBitPixels(at, value), MatchesOfEightBitPixelsPlain(at, value));
    const auto nibble = static_cast<unsigned char>(value & 15);
    ASSERT_EQ(MatchesOfFourBitPixels(at, nibble), MatchesOfFourBitPixelsPlain(at, nibble));
  }
  // Every lane on its own.
  for (int k = 0; k < 64; ++k) {
    std::vector<unsigned char> one(64, 0);
    // The two nibbles differ, 5 high and 0xA low, so the checks below can tell which half of the
    // byte was matched.
    one[static_cast<std::size_t>(k)] = 0x5A;
    EXPECT_EQ(MatchesOfEightBitPixels(one.data(), 0x5A), uint64_t{1} << k);
    // Byte k holds pixels 2k (high nibble) and 2k + 1 (low nibble): for k = 3 these are bits 6 and
    // 7. 64 pixels of 4 bits take 32 bytes, so from k = 32 on the byte lies outside the comparison
    // and nothing matches.
    EXPECT_EQ(MatchesOfFourBitPixels(one.data(), 5), k < 32 ? uint64_t{1} << (2 * k) : 0);
    EXPECT_EQ(MatchesOfFourBitPixels(one.data(), 0xA), k < 32 ? uint64_t{1} << (2 * k + 1) : 0);
  }
}

// A row's whole words at once, by every width of comparisons the processor
// has, give word by word what the plain loops give, writing no word more.
TEST(PixelMatches, WordsOfARowMatchThePlainLoops) {
  std::mt19937 random(65);
  for (int trial = 0; trial < 300; ++trial) {
    // 0 to 22 words: no word at all, and counts that leave a remainder after steps of several
    // words.
    const std::size_t words = static_cast<std::size_t>(trial % 23);
    const auto value = static_cast<unsigned char>(random() & 0xFF);
    // 64 bytes a word is what 8-bit pixels need, and the 16 more make room for the offset. The
    // 4-bit comparison uses 32 bytes a word, the first half.
    std::vector<unsigned char> bytes(64 * words + 16);
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(random() % 3 == 0 ? random() & 0xFF : value);
      if (trial % 2) byte = static_cast<unsigned char>((byte & 0xF0) | (value & 15));
    }
    const unsigned char* at = bytes.data() + trial % 16;
    const auto nibble = static_cast<unsigned char>(value & 15);
    // The element after the last word keeps its 7 unless the call writes too far.
    std::vector<uint64_t> four(words + 1, 7);
    MatchesOfFourBitWords(at, words, nibble, four.data());
    for (std::size_t k = 0; k < words; ++k) {
      ASSERT_EQ(four[k], MatchesOfFourBitPixelsPlain(at + 32 * k, nibble)) << k;
    }
    EXPECT_EQ(four[words], 7u);
    // Each width is asked for by name, so the narrower comparisons are tested as well, not just
    // the one that the call without a width takes.
    for (const int width : EightBitMatchWidths()) {
      SCOPED_TRACE(::testing::Message() << "comparisons of " << width << " bytes");
      std::vector<uint64_t> eight(words + 1, 7);
      MatchesOfEightBitWords(at, words, value, eight.data(), width);
      for (std::size_t k = 0; k < words; ++k) {
        ASSERT_EQ(eight[k], MatchesOfEightBitPixelsPlain(at + 64 * k, value)) << k;
      }
      EXPECT_EQ(eight[words], 7u);
    }
    // The call without a width chooses for itself and must give the same words.
    std::vector<uint64_t> fastest(words);
    MatchesOfEightBitWords(at, words, value, fastest.data());
    for (std::size_t k = 0; k < words; ++k) {
      ASSERT_EQ(fastest[k], MatchesOfEightBitPixelsPlain(at + 64 * k, value)) << k;
    }
  }
}

TEST(PackedMarks, OneByteHighBitFirstAndFillSlotsNeverMarked) {
  // 0xA5 with filter 1 and a width of 6: 1 0 1 0 0 1, the fill slots 0 1.
  RowsRig rig(6, 1, 1, std::string(1, '\xA5'), 1);
  PackedMarks marks;
  marks.Create(1, 8);
  UnpackPackedRow(rig.Rows(), marks, 1);
  // Column 0 is the lowest bit, so the literal reads right to left: columns 0, 2 and 5 give 1 + 4
  // + 32. Slot 7 also holds a 1 but lies beyond the width.
  EXPECT_EQ(marks.Row(1)[0], 0b100101u);
  // All eight slots of 0xA5 are counted, four zeros and four ones, though only six are pixels.
  EXPECT_EQ(rig.colorCounts.count[0], 4.0f);
  EXPECT_EQ(rig.colorCounts.count[1], 4.0f);
}

TEST(PackedMarks, EightAndFourBitPixelsInColumnOrder) {
  // 8 bits, filter 7, width 5 of 8: 7 1 7 7 0 | fill 7 7 7.
  RowsRig eight(5, 8, 1, std::string("\x07\x01\x07\x07\x00\x07\x07\x07", 8), 7, 8);
  PackedMarks marks;
  marks.Create(1, 8);
  UnpackPackedRow(eight.Rows(), marks, 1);
  // Columns 0, 2 and 3 hold the 7, so 1 + 4 + 8.
  EXPECT_EQ(marks.Row(1)[0], 0b01101u);
  // Three of the six sevens are fill slots.
  EXPECT_EQ(eight.colorCounts.count[7], 6.0f);
  // 4 bits, filter 3, width 7 of 8: 3 1 | 3 3 | 0 3 | 3 3, the high nibble first.
  RowsRig four(7, 4, 1, std::string("\x31\x33\x03\x33", 4), 3, 4);
  // UnpackPackedRow needs a row of zeros, and row 1 still holds the 8-bit marks, so the marks are
  // created again.
  marks.Create(1, 8);
  UnpackPackedRow(four.Rows(), marks, 1);
  // Columns 0, 2, 3, 5 and 6 match: 1 + 4 + 8 + 32 + 64. The last nibble is a 3 too, but column 7
  // is beyond the width.
  EXPECT_EQ(marks.Row(1)[0], 0b1101101u);
  EXPECT_EQ(four.colorCounts.count[3], 6.0f);
  EXPECT_EQ(four.colorCounts.count[0], 1.0f);
}

}  // namespace
}  // namespace pixtrace
