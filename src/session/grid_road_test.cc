// Both memory modes keep the marks of a 1-, 4- or 8-bit picture packed, one
// bit per cell (whole-image mode a window of rows and the contour's cells,
// or a whole grid; line-by-line mode a row). Everything the program shows
// and writes must be what the byte grid gives: these tests run the whole
// program every way on many pictures, in both modes, and compare the screen
// and "BMP.SCR" byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "bitmap/unpack_packed_row.h"
#include "model/pixel_masks.h"
#include "os/platform-fake.h"
#include "session/run_sequence.h"
#include "session/run_state.h"
#include "support/bmp_writer.h"
#include "support/random_bitmaps.h"

namespace pixtrace {
namespace {

using testing::RandomBitmap;
using testing::RandomCompressedBitmap;
using testing::RandomValueBitmap;

struct Outcome {
  std::string screen;
  std::string script;
  std::string diagnostics;
  bool scriptExists = false;
};

// What a run leaves behind, with `prepare` setting up the fake platform.
template <typename Prepare>
Outcome RunBothWays(GridRoad road, const std::string& answers, Prepare prepare) {
  FakePlatform fake;
  prepare(fake);
  fake.Type(answers);
  RunProgram(fake, road);
  Outcome outcome{fake.output, "", fake.diagnostics, fake.files.count("BMP.SCR") > 0};
  if (outcome.scriptExists) outcome.script = fake.files["BMP.SCR"];
  return outcome;
}

// Runs the program on the packed road (whole-image mode's window of rows),
// on the packed road with the whole packed grid and on the byte road, and
// expects the same screen, script and diagnostics of all three. Returns the
// packed road's outcome.
template <typename Prepare>
Outcome ExpectSameBothWays(const std::string& answers, Prepare prepare) {
  const Outcome packed = RunBothWays(GridRoad::packedWhereItFits, answers, prepare);
  const Outcome grid = RunBothWays(GridRoad::packedGrid, answers, prepare);
  const Outcome bytes = RunBothWays(GridRoad::bytesOnly, answers, prepare);
  for (const Outcome* road : {&packed, &grid}) {
    SCOPED_TRACE(road == &packed ? "window of rows" : "packed grid");
    EXPECT_TRUE(road->screen == bytes.screen) << "screen differs:\n"
                                              << road->screen << "\n---\n"
                                              << bytes.screen;
    EXPECT_EQ(road->scriptExists, bytes.scriptExists);
    // Compared whole but reported short: scripts can be large.
    EXPECT_TRUE(road->script == bytes.script)
        << "script differs (" << road->script.size() << " and " << bytes.script.size() << " bytes)";
    EXPECT_EQ(road->diagnostics, bytes.diagnostics);
  }
  return packed;
}

// Where the grid would fit, or (no free memory) line by line.
enum class Memory { plenty, none };

Outcome ExpectSameBothWays(const std::string& bitmap, const std::string& answers,
                           Memory memory = Memory::plenty) {
  return ExpectSameBothWays("p.bmp\n" + answers, [&bitmap, memory](FakePlatform& fake) {
    fake.files["p.bmp"] = bitmap;
    if (memory == Memory::none) fake.freeMemory = 0;
  });
}

// The dialog's answers after the path: scales (1/600 inch by "D600", free
// factors by "S"), layer 16 and the filter in hex.
const std::array<std::string, 6> kScales = {"SJ\n\n",    "D600\n",        "SJ-1.5\n0.25\n",
                                            "SJ3\n-7\n", "SJ0.1\n1e-3\n", "SJ123456.7\n\n"};

std::string Answers(std::size_t scale, const std::string& filter) {
  return kScales[scale % kScales.size()] + "16\n" + filter + "\n";
}

TEST(GridRoad, PackedMarksGiveTheSameBytesOnRandomPictures) {
  std::mt19937 random(20261224);
  const std::array<int, 16> widths = {1,  2,  7,  8,   9,   31,  32,  33,
                                      63, 64, 65, 127, 128, 129, 192, 200};
  const std::array<double, 7> densities = {0.0, 0.02, 0.3, 0.5, 0.8, 0.98, 1.0};
  for (int round = 0; round < 240; ++round) {
    const int width = round < 160 ? widths[static_cast<std::size_t>(round) % widths.size()]
                                  : std::uniform_int_distribution<int>(1, 200)(random);
    const int height =
        round % 9 == 0 ? 1 + round % 3 : std::uniform_int_distribution<int>(1, 70)(random);
    const double density = densities[static_cast<std::size_t>(round / 3) % densities.size()];
    const std::string filter = round % 2 ? "1" : "0";
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << width << " x " << height
                                      << ", density " << density << ", filter " << filter);
    const std::string bitmap = RandomBitmap(random, width, height, 1, density);
    for (Memory memory : {Memory::plenty, Memory::none}) {
      const Outcome packed =
          ExpectSameBothWays(bitmap, Answers(static_cast<std::size_t>(round), filter), memory);
      // The run went through to the report.
      EXPECT_NE(packed.screen.find("Starten Sie EAGLE"), std::string::npos);
    }
  }
}

// The filter in hex, as the dialog takes it.
std::string Hex(int value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex(1, kDigits[value % 16]);
  if (value >= 16) hex.insert(hex.begin(), kDigits[value / 16]);
  return hex;
}

// 4- and 8-bit pictures on the packed road: every width class around the
// words' edges (8-bit rows hold a multiple of 4 pixels, 4-bit rows of 8),
// the filter's value in many of the slots, in few, or in none.
TEST(GridRoad, PackedFourAndEightBitMarksGiveTheSameBytes) {
  std::mt19937 random(20261226);
  const std::array<int, 17> widths = {1,  3,  4,   5,   31,  32,  60,  63, 64,
                                      65, 68, 127, 128, 129, 191, 200, 257};
  const std::array<double, 5> shares = {0.0, 0.05, 0.5, 0.95, 1.0};
  for (int bits : {8, 4}) {
    for (int round = 0; round < 120; ++round) {
      const int width = round < 85 ? widths[static_cast<std::size_t>(round) % widths.size()]
                                   : std::uniform_int_distribution<int>(1, 300)(random);
      const int height =
          round % 7 == 0 ? 1 + round % 3 : std::uniform_int_distribution<int>(1, 40)(random);
      const double share = shares[static_cast<std::size_t>(round / 2) % shares.size()];
      const int value = std::uniform_int_distribution<int>(0, (1 << bits) - 1)(random);
      // Now and then a filter that no slot holds: the picture keeps one value fewer.
      const int filter = round % 5 == 4 ? (value + 1) % (1 << bits) : value;
      SCOPED_TRACE(::testing::Message()
                   << bits << " bits, round " << round << ": " << width << " x " << height
                   << ", share " << share << ", filter " << filter);
      const std::string bitmap = RandomValueBitmap(random, width, height, bits, share, value);
      for (Memory memory : {Memory::plenty, Memory::none}) {
        const Outcome packed = ExpectSameBothWays(
            bitmap, Answers(static_cast<std::size_t>(round), Hex(filter)), memory);
        EXPECT_NE(packed.screen.find("Starten Sie EAGLE"), std::string::npos);
      }
    }
  }
}

// Run-length compressed 4- and 8-bit pictures come through the same rows:
// whole, and cut short anywhere.
TEST(GridRoad, CompressedPicturesGiveTheSameBytes) {
  std::mt19937 random(17);
  for (int bits : {8, 4}) {
    for (int round = 0; round < 40; ++round) {
      const int width = std::uniform_int_distribution<int>(1, 140)(random);
      const int height = std::uniform_int_distribution<int>(1, 12)(random);
      const int value = std::uniform_int_distribution<int>(0, (1 << bits) - 1)(random);
      std::string bitmap = RandomCompressedBitmap(random, width, height, bits, value);
      if (round % 3 == 2) {
        bitmap.resize(std::uniform_int_distribution<std::size_t>(62, bitmap.size())(random));
      }
      SCOPED_TRACE(::testing::Message() << bits << " bits, round " << round << ": " << width
                                        << " x " << height << ", " << bitmap.size() << " bytes");
      ExpectSameBothWays(bitmap, Answers(static_cast<std::size_t>(round), Hex(value)));
      ExpectSameBothWays(bitmap, Answers(static_cast<std::size_t>(round), Hex(value)),
                         Memory::none);
    }
  }
}

// Pictures and answers that keep the byte grid, and the errors: all must
// come out as before.
TEST(GridRoad, FallbacksAndErrorsGiveTheSameBytes) {
  std::mt19937 random(7);
  struct Case {
    const char* name;
    std::string bitmap;
    std::string answers;
  };
  std::string wider = RandomBitmap(random, 30, 12, 1, 0.7);
  wider[18] = 40;  // a width beyond the 32 slots of a row: error 9 in the rectangles
  std::string noWidth = RandomBitmap(random, 30, 12, 1, 0.7);
  noWidth[18] = 0;  // width 0: error 9 in the contour passes
  std::string noHeight = RandomBitmap(random, 30, 12, 1, 0.7);
  noHeight[22] = 0;  // height 0
  std::string longRows = RandomBitmap(random, 40, 20, 1, 0.4);
  longRows[2] =
      static_cast<char>(static_cast<unsigned char>(longRows[2]) + 20 * 3);  // 3 bytes more a row
  const std::string picture = RandomBitmap(random, 77, 30, 1, 0.5);
  const std::string eight = RandomValueBitmap(random, 70, 9, 8, 0.5, 7);
  const std::string four = RandomValueBitmap(random, 70, 9, 4, 0.5, 7);
  std::string eightWider = eight;
  eightWider[18] = 73;  // a width beyond the 72 slots of a row
  const std::vector<Case> cases = {
      {"Filter5", picture, Answers(0, "5")},
      {"FilterFF", picture, Answers(1, "FF")},
      {"WidthBeyondTheRow", wider, Answers(0, "1")},
      {"WidthZero", noWidth, Answers(0, "0")},
      {"HeightZero", noHeight, Answers(0, "0")},
      {"RowsLongerThanTheWidth", longRows, Answers(2, "1")},
      {"FourBits", RandomBitmap(random, 21, 9, 4, 0.5), Answers(0, "3")},
      {"FourBitsFilter10", RandomBitmap(random, 21, 9, 4, 0.5), Answers(0, "10")},
      {"EightBits", RandomBitmap(random, 21, 9, 8, 0.5), Answers(3, "0")},
      {"EightBitsWidthBeyondTheRow", eightWider, Answers(0, "7")},
      {"EightBitsEndsInsideARow", eight.substr(0, eight.size() - 7), Answers(1, "7")},
      {"FourBitsEndsInsideARow", four.substr(0, four.size() - 3), Answers(2, "7")},
      {"HeightBeyond32767", RandomBitmap(random, 5, 32768, 1, 0.5), Answers(0, "0")},
      {"RowPixelsBeyond32767", RandomBitmap(random, 32800, 2, 1, 0.5), Answers(0, "1")},
      {"EndsInsideARow", picture.substr(0, picture.size() - 5), Answers(0, "1")},
      {"EndsAfterTheHeader", picture.substr(0, 62), Answers(0, "0")},
      {"EndsInsideTheHeader", picture.substr(0, 40), Answers(0, "0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameBothWays(c.bitmap, c.answers);
    ExpectSameBothWays(c.bitmap, c.answers, Memory::none);
  }
}

// A file ending in a row at every place of a small picture of each depth.
TEST(GridRoad, FileEndingAnywhereInThePixelsGivesTheSameBytes) {
  std::mt19937 random(11);
  struct Case {
    std::string picture;
    std::size_t pixelsStart;
    std::string filters[2];
  };
  const Case cases[] = {
      {RandomBitmap(random, 70, 6, 1, 0.5), 62, {"1", "0"}},
      {RandomValueBitmap(random, 70, 3, 4, 0.5, 9), 14 + 40 + 64, {"9", "2"}},
      {RandomValueBitmap(random, 70, 2, 8, 0.5, 200), 14 + 40 + 1024, {"C8", "C9"}},
  };
  for (const Case& c : cases) {
    for (std::size_t size = c.pixelsStart; size < c.picture.size(); size += 3) {
      SCOPED_TRACE(::testing::Message() << size << " of " << c.picture.size() << " bytes");
      ExpectSameBothWays(c.picture.substr(0, size), Answers(size, c.filters[0]));
      ExpectSameBothWays(c.picture.substr(0, size), Answers(size, c.filters[1]), Memory::none);
    }
  }
}

// A disk that fails after every so many bytes, in the rectangles, the
// circles or the closing lines: the same message at the same place, then
// the file prompt again and a second attempt on a good disk, whose counts
// grow on those of the first.
TEST(GridRoad, FailingDiskGivesTheSameBytes) {
  std::mt19937 random(5);
  const std::string oneBit = RandomBitmap(random, 150, 60, 1, 0.5);
  const std::string eightBits = RandomValueBitmap(random, 150, 60, 8, 0.5, 1);
  for (const std::string& picture : {oneBit, eightBits})
    for (Memory memory : {Memory::plenty, Memory::none}) {
      for (long after : {0L, 100L, 1000L, 40000L, 300000L, 600000L, 700000L}) {
        SCOPED_TRACE(after);
        ExpectSameBothWays("p.bmp\n" + Answers(0, "0") + "p.bmp\n" + Answers(3, "1"),
                           [&](FakePlatform& fake) {
                             fake.files["p.bmp"] = picture;
                             if (memory == Memory::none) fake.freeMemory = 0;
                             fake.writeFailsAfter = after;
                             auto opens = std::make_shared<int>(0);
                             fake.onOpenInput = [&fake, opens](const std::string&) {
                               if (++*opens == 3) fake.writeFailsAfter = -1;
                             };
                           });
      }
    }
  for (const std::string& picture : {oneBit, eightBits})
    for (ErrorNumber closeError : {ErrorNumber::diskFull, ErrorNumber::deviceIoError}) {
      SCOPED_TRACE(static_cast<int>(closeError));
      ExpectSameBothWays("p.bmp\n" + Answers(1, "1"), [&](FakePlatform& fake) {
        fake.files["p.bmp"] = picture;
        fake.closeError = closeError;
      });
    }
}

// Whole-image mode keeps the contour cells sparse while they take less
// than the packed grid (on this 200 x 60 picture, rows of 224 slots: 62
// rows of 4 words, room for 496 cells) and moves them into the grid when
// they pass that: pictures of isolated dots (each its own contour cell)
// just below, at and above it, and of a few dots with noise from a row on
// (the cells pass it there), whole and on a disk that fails in the
// rectangles or in the circles.
TEST(GridRoad, ContourCellsEitherSideOfTheGridsSizeGiveTheSameBytes) {
  constexpr int kWidth = 200, kHeight = 60;
  struct Case {
    int dots;       // isolated dots, row by row from the picture's first
    int noiseFrom;  // the first stored row of noise (kHeight: none)
  };
  const Case cases[] = {{495, kHeight}, {496, kHeight}, {497, kHeight}, {40, 0},
                        {40, 30},       {40, 59},       {496, 59}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dots << " dots, noise from row " << c.noiseFrom);
    std::mt19937 random(static_cast<unsigned>(c.dots + c.noiseFrom));
    std::bernoulli_distribution noise(0.5);
    const std::string bitmap =
        testing::MakeBitmap({kWidth, kHeight, 1, [&](int x, int y) {
                               if (y >= c.noiseFrom) return noise(random) ? 1 : 0;
                               const int dot = y / 3 * 66 + x / 3;
                               return x % 3 == 1 && y % 3 == 1 && x < 198 && dot < c.dots ? 1 : 0;
                             }});
    for (const long after : {-1L, 20000L, 40000L, 60000L}) {
      SCOPED_TRACE(after);
      ExpectSameBothWays("p.bmp\n" + Answers(0, "1"), [&](FakePlatform& fake) {
        fake.files["p.bmp"] = bitmap;
        fake.writeFailsAfter = after;
      });
    }
  }
}

// Pictures of long runs in bands of equal rows, as a logo's (the window
// takes a contour row again where four rows are equal, and passes blocks
// of empty words): bands of 1 to 6 rows, from the first row and to the
// last, on rows as wide as several blocks of words.
TEST(GridRoad, PicturesOfRepeatedRowsGiveTheSameBytes) {
  std::mt19937 random(20261226);
  for (int round = 0; round < 24; ++round) {
    const int width = std::uniform_int_distribution<int>(1, 1400)(random);
    const int height = std::uniform_int_distribution<int>(1, 40)(random);
    // Each band's runs: where they change, every 1 to `longest` columns.
    const int longest = round % 3 == 0 ? 4 : 900;
    std::vector<std::vector<int>> rows;
    while (static_cast<int>(rows.size()) < height) {
      std::vector<int> row(static_cast<std::size_t>(width));
      int value = static_cast<int>(random() % 2);
      for (int c = 0; c < width;) {
        const int end = std::min(width, c + 1 + static_cast<int>(random() % longest));
        for (; c < end; ++c) row[static_cast<std::size_t>(c)] = value;
        value ^= 1;
      }
      const int band = 1 + static_cast<int>(random() % 6);
      for (int k = 0; k < band && static_cast<int>(rows.size()) < height; ++k) rows.push_back(row);
    }
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << width << " x " << height);
    const std::string bitmap = testing::MakeBitmap(
        {width, height, 1, [&rows](int c, int r) {
           return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
         }});
    for (Memory memory : {Memory::plenty, Memory::none})
      ExpectSameBothWays(bitmap, Answers(static_cast<std::size_t>(round), round % 2 ? "1" : "0"),
                         memory);
  }
}

// Wide pictures whose rows each change from the one before in a few places
// only, as a logo's edges move (the window keeps the contour of every block
// of 1024 columns that is equal in four rows, and in the words either side
// of it, from the row before): the changes on, beside and between the blocks'
// edges, rows repeated 1 to 4 times, runs of every kind of length.
TEST(GridRoad, PicturesChangingInAFewBlocksGiveTheSameBytes) {
  std::mt19937 random(20261227);
  const int edges[] = {0, 1, 63, 64, 1022, 1023, 1024, 1025, 2047, 2048, 2049, 3071, 3072, 3073};
  for (int round = 0; round < 16; ++round) {
    const int width = std::uniform_int_distribution<int>(1025, 4200)(random);
    const int height = std::uniform_int_distribution<int>(4, 36)(random);
    std::vector<int> row(static_cast<std::size_t>(width));
    for (int c = 0; c < width; ++c) row[static_cast<std::size_t>(c)] = (c / 700) % 2;
    std::vector<std::vector<int>> rows;
    while (static_cast<int>(rows.size()) < height) {
      // A change: a few columns flipped, a short run set or cleared.
      const int changes = static_cast<int>(random() % 3);
      for (int k = 0; k < changes; ++k) {
        const int at = std::clamp(
            edges[random() % std::size(edges)] + static_cast<int>(random() % 5) - 2, 0, width - 1);
        const int length = 1 + static_cast<int>(random() % (round % 2 ? 3 : 200));
        const int value = static_cast<int>(random() % 3);  // 2: flipped
        for (int c = at; c < std::min(width, at + length); ++c) {
          int& cell = row[static_cast<std::size_t>(c)];
          cell = value == 2 ? 1 - cell : value;
        }
      }
      const int band = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < band && static_cast<int>(rows.size()) < height; ++k) rows.push_back(row);
    }
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << width << " x " << height);
    const std::string bitmap = testing::MakeBitmap(
        {width, height, 1, [&rows](int c, int r) {
           return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
         }});
    ExpectSameBothWays(bitmap, Answers(static_cast<std::size_t>(round), round % 4 < 2 ? "1" : "0"));
  }
}

// An attempt after a 4-bit one keeps the 4-bit slot lists' effect on a
// depth without a list, and a 1-bit attempt after a 4-bit one packs again.
TEST(GridRoad, AttemptsAfterOtherDepthsGiveTheSameBytes) {
  std::mt19937 random(3);
  const std::string four = RandomBitmap(random, 20, 10, 4, 0.5);
  const std::string one = RandomBitmap(random, 90, 25, 1, 0.5);
  ExpectSameBothWays("a.bmp\n" + Answers(0, "1") + "b.bmp\n" + Answers(1, "0"),
                     [&](FakePlatform& fake) {
                       fake.files["a.bmp"] = four;
                       fake.files["b.bmp"] = one;
                       // The first attempt's script fails at once.
                       fake.writeFailsAfter = 0;
                       auto opens = std::make_shared<int>(0);
                       fake.onOpenInput = [&fake, opens](const std::string&) {
                         if (++*opens == 3) fake.writeFailsAfter = -1;
                       };
                     });
}

// Line-by-line mode on packed rows, a picture as wide as several words.
TEST(GridRoad, LineByLineGivesTheSameBytes) {
  std::mt19937 random(9);
  const std::string picture = RandomBitmap(random, 50, 20, 1, 0.5);
  ExpectSameBothWays("p.bmp\n" + Answers(0, "1"), [&](FakePlatform& fake) {
    fake.files["p.bmp"] = picture;
    fake.freeMemory = 0;
  });
}

// Which pictures the packed road takes.
TEST(GridRoad, PackedMarksTakeOnlyPicturesThatFit) {
  struct Case {
    const char* name;
    int32_t bitsPerPixel, width, height, rowPixels, filter;
    bool fits;
  };
  const Case cases[] = {
      {"OneBit", 1, 100, 100, 128, 0, true},
      {"FilterOne", 1, 100, 100, 128, 1, true},
      {"WidthIsRowPixels", 1, 128, 1, 128, 0, true},
      {"LargestBounds", 1, 32767, 32767, 32767, 0, true},
      {"FilterTwo", 1, 100, 100, 128, 2, false},
      {"FilterNegative", 1, 100, 100, 128, -1, false},
      {"WidthBeyondTheRow", 1, 129, 100, 128, 0, false},
      {"WidthZero", 1, 0, 100, 128, 0, false},
      {"HeightZero", 1, 100, 0, 128, 0, false},
      {"HeightBeyond32767", 1, 100, 32768, 128, 0, false},
      {"RowPixelsBeyond32767", 1, 100, 100, 32768, 0, false},
      {"FourBits", 4, 10, 10, 16, 0, true},
      {"FourBitsFilter15", 4, 10, 10, 16, 15, true},
      {"FourBitsFilter16", 4, 10, 10, 16, 16, false},
      {"FourBitsWidthBeyondTheRow", 4, 17, 10, 16, 3, false},
      {"EightBits", 8, 10, 10, 12, 0, true},
      {"EightBitsFilter255", 8, 12, 10, 12, 255, true},
      {"EightBitsFilter256", 8, 10, 10, 12, 256, false},
      {"EightBitsFilterNegative", 8, 10, 10, 12, -1, false},
      {"EightBitsHeightBeyond32767", 8, 10, 32768, 12, 0, false},
      {"EightBitsRowPixelsBeyond32767", 8, 10, 10, 32768, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    RunState state(fake);
    BitmapGeometry& g = state.geometry;
    g.bitsPerPixel = c.bitsPerPixel;
    g.pixelsPerByte = 8 / c.bitsPerPixel;
    g.width = c.width;
    g.height = c.height;
    g.rowPixels = c.rowPixels;
    g.bytesPerRow = c.rowPixels / g.pixelsPerByte;
    SelectSlotLists(state.masks, g);
    state.settings.colorFilter = c.filter;
    EXPECT_EQ(FitsPackedMarks(state.geometry, state.masks, state.settings.colorFilter), c.fits);
    // Rows read one at a time know no grid bounds (nor a height of 0: no row).
    const std::string name = c.name;
    const bool rowsFit =
        c.fits || name.find("Beyond32767") != std::string::npos || name == "HeightZero";
    EXPECT_EQ(FitsPackedRows(state.geometry, state.masks, state.settings.colorFilter), rowsFit);
  }
}

// A 1-bit picture whose working lists are not the stored 1-bit list (left
// by nothing at start: all 0) keeps the byte grid.
TEST(GridRoad, OneBitDepthWithoutItsListKeepsTheByteGrid) {
  FakePlatform fake;
  RunState state(fake);
  state.geometry = {0, 0, 10, 10, 1, 2, 0, 2, 8, 16};
  state.settings.colorFilter = 0;
  EXPECT_FALSE(FitsPackedMarks(state.geometry, state.masks, state.settings.colorFilter));
  SelectSlotLists(state.masks, state.geometry);
  EXPECT_TRUE(FitsPackedMarks(state.geometry, state.masks, state.settings.colorFilter));
}

}  // namespace
}  // namespace pixtrace
