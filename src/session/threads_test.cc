// The work of a picture runs on several threads. Everything the program
// shows and writes must be what one thread gives: these tests run the whole
// program at several thread counts, on both mark stores and in both memory
// modes, on good pictures and on the error roads, and compare the screen and
// "BMP.SCR" byte for byte.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "os/platform-fake.h"
#include "session/run_sequence.h"
#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

struct Outcome {
  std::string screen;
  std::string script;
  std::string diagnostics;
  bool scriptExists = false;
};

struct Picture {
  std::string bitmap;
  std::string answers;  // after the path
  GridRoad road = GridRoad::packedWhereItFits;
  bool lineByLine = false;
  long writeFailsAfter = -1;  // the first attempt's disk; the second is good
};

Outcome Convert(const Picture& setup, int threads) {
  FakePlatform fake;
  fake.threads = threads;
  fake.files["p.bmp"] = setup.bitmap;
  if (setup.lineByLine) fake.freeMemory = 0;
  std::string answers = "p.bmp\n" + setup.answers;
  if (setup.writeFailsAfter >= 0) {
    // After the failing disk the file prompt comes back: a second attempt,
    // whose counts grow on those of the first.
    answers += "p.bmp\n" + setup.answers;
    fake.writeFailsAfter = setup.writeFailsAfter;
    auto opens = std::make_shared<int>(0);
    fake.onOpenInput = [&fake, opens](const std::string&) {
      if (++*opens == 3) fake.writeFailsAfter = -1;
    };
  }
  fake.Type(answers);
  RunProgram(fake, setup.road);
  Outcome outcome{fake.output, "", fake.diagnostics, fake.files.count("BMP.SCR") > 0};
  if (outcome.scriptExists) outcome.script = fake.files["BMP.SCR"];
  return outcome;
}

void ExpectSameAtEveryThreadCount(const Picture& setup) {
  const Outcome alone = Convert(setup, 1);
  for (const int threads : {2, 3, 7, 16}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    const Outcome together = Convert(setup, threads);
    EXPECT_TRUE(together.screen == alone.screen) << "screen differs:\n"
                                                 << together.screen << "\n---\n"
                                                 << alone.screen;
    EXPECT_EQ(together.scriptExists, alone.scriptExists);
    EXPECT_TRUE(together.script == alone.script) << "script differs (" << together.script.size()
                                                 << " and " << alone.script.size() << " bytes)";
    EXPECT_EQ(together.diagnostics, alone.diagnostics);
  }
}

// A bitmap whose pixel bytes, the row fill included, are random bits set
// with `density`.
std::string RandomBitmap(std::mt19937& random, int width, int height, int bitsPerPixel,
                         double density) {
  std::string file = testing::MakeBitmap({width, height, bitsPerPixel, [](int, int) { return 0; }});
  const std::size_t offset = 14 + 40 + 4 * (std::size_t{1} << bitsPerPixel);
  std::bernoulli_distribution set(density);
  for (std::size_t i = offset; i < file.size(); ++i) {
    int byte = 0;
    for (int bit = 0; bit < 8; ++bit) byte |= set(random) ? 1 << bit : 0;
    file[i] = static_cast<char>(byte);
  }
  return file;
}

const char* const kScales[] = {"SJ\n\n", "D600\n", "SJ-1.5\n0.25\n", "SJ3\n-7\n"};

std::string Answers(std::size_t scale, const std::string& filter) {
  return std::string(kScales[scale % 4]) + "16\n" + filter + "\n";
}

// Every combination of mark store and memory mode, for one picture.
void ExpectSameEverywhere(Picture setup) {
  for (const GridRoad road : {GridRoad::packedWhereItFits, GridRoad::bytesOnly}) {
    for (const bool lineByLine : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (road == GridRoad::bytesOnly ? "byte grid" : "packed")
                                        << (lineByLine ? ", line by line" : ", whole image"));
      setup.road = road;
      setup.lineByLine = lineByLine;
      ExpectSameAtEveryThreadCount(setup);
    }
  }
}

TEST(Threads, RandomPicturesGiveTheSameBytes) {
  std::mt19937 random(1224);
  for (int round = 0; round < 12; ++round) {
    const int bits = round % 3 == 0 ? 8 : round % 3 == 1 ? 4 : 1;
    const int width = std::uniform_int_distribution<int>(1, 400)(random);
    const int height = std::uniform_int_distribution<int>(1, 260)(random);
    const double density = std::uniform_real_distribution<double>(0, 1)(random);
    const std::string filter = bits == 1 ? (round % 2 ? "1" : "0") : (bits == 4 ? "7" : "0");
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << bits << " bits, " << width
                                      << " x " << height << ", density " << density);
    ExpectSameEverywhere({RandomBitmap(random, width, height, bits, density),
                          Answers(static_cast<std::size_t>(round), filter)});
  }
}

// A file that ends inside the pixels: the lines of the rows before its end,
// the counts of the bytes before it, then the message.
TEST(Threads, FileEndingInsideThePixelsGivesTheSameBytes) {
  std::mt19937 random(17);
  const std::string picture = RandomBitmap(random, 333, 180, 1, 0.5);
  const std::string eight = RandomBitmap(random, 120, 90, 8, 0.5);
  for (const std::size_t size :
       {62ul, 63ul, 1000ul, 4321ul, picture.size() / 2, picture.size() - 1}) {
    SCOPED_TRACE(size);
    ExpectSameEverywhere({picture.substr(0, size), Answers(size, "1")});
  }
  for (const std::size_t size : {1078ul, 5000ul, eight.size() - 7}) {
    SCOPED_TRACE(size);
    ExpectSameEverywhere({eight.substr(0, size), Answers(size, "0")});
  }
}

// A disk that fails after so many bytes, in the rectangles, the circles or
// the closing lines: the same message at the same place, the same counts
// kept for the second attempt.
TEST(Threads, FailingDiskGivesTheSameBytes) {
  std::mt19937 random(5);
  const std::string picture = RandomBitmap(random, 300, 200, 1, 0.5);
  const std::string eight = RandomBitmap(random, 200, 150, 8, 0.3);
  for (const long after : {0L, 1000L, 262143L, 262144L, 700000L, 1500000L, 2600000L}) {
    SCOPED_TRACE(after);
    Picture setup{picture, Answers(0, "0")};
    setup.writeFailsAfter = after;
    ExpectSameEverywhere(setup);
    setup.bitmap = eight;
    setup.answers = Answers(1, "2");
    ExpectSameEverywhere(setup);
  }
}

// A picture of many lines (about 7 MB of them), enough for every thread
// count to be used, whole and on a disk that fills in the middle.
TEST(Threads, LargePictureGivesTheSameBytes) {
  std::mt19937 random(31);
  const std::string picture = RandomBitmap(random, 1000, 400, 1, 0.5);
  for (const long after : {-1L, 3000000L}) {
    SCOPED_TRACE(after);
    Picture setup{picture, Answers(2, "1")};
    setup.writeFailsAfter = after;
    ExpectSameEverywhere(setup);
  }
}

// A width beyond the grid: error 9 inside a row's rectangles, after the
// lines of the runs closed before it.
TEST(Threads, ErrorInsideTheRectanglesGivesTheSameBytes) {
  std::mt19937 random(23);
  std::string wider = RandomBitmap(random, 100, 150, 1, 0.6);
  wider[18] = static_cast<char>(140);  // 140 columns on rows of 128 slots
  ExpectSameEverywhere({wider, Answers(0, "1")});
}

}  // namespace
}  // namespace pixtrace
