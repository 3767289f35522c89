// The conversion by options reads a bitmap's rows at their standard length
// (the width's bits rounded up to 4 bytes), names the row a file cut short
// ends in, and takes a picture beyond the grid's bounds line by line at any
// memory; the dialog keeps its own rules for all three.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

using testing::MakeBitmap;
using testing::PutLittleEndian;

constexpr std::size_t kSizeField = 2;
constexpr std::size_t kDataOffset = 14 + 40 + 8;  // a 1-bit picture's header and palette

void SetSizeField(std::string& file, uint32_t size) {
  std::string field;
  PutLittleEndian(field, size, 4);
  file.replace(kSizeField, 4, field);
}

// Every other pixel drawn, so that each row has rectangles of its own.
std::string Stripes(int width, int height) {
  return MakeBitmap({width, height, 1, [](int c, int r) { return (c + r) % 2; }});
}

struct Outcome {
  int status = -1;
  std::string script;
  std::string diagnostics;
};

Outcome Convert(const std::string& bitmap, double memory) {
  FakePlatform fake;
  fake.files["logo.bmp"] = bitmap;
  fake.files["out.scr"] = "the old script";
  fake.freeMemory = memory;
  Outcome outcome;
  outcome.status = RunCommandLine(fake, {"-q", "--layer", "21", "-o", "out.scr", "logo.bmp"});
  EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf("out.scr")), 0u);
  outcome.script = fake.files["out.scr"];
  outcome.diagnostics = fake.diagnostics;
  return outcome;
}

constexpr double kWholeImage = 1e9;
constexpr double kLineByLine = 1;

int CountLines(const std::string& script, const std::string& start) {
  int count = 0;
  for (std::size_t at = 0; at < script.size(); at = script.find('\n', at) + 1) {
    if (script.compare(at, start.size(), start) == 0) ++count;
    if (script.find('\n', at) == std::string::npos) break;
  }
  return count;
}

struct CutCase {
  const char* name;
  int width;
  int height;
  std::size_t pixelBytes;  // of the pixel data, kept
  bool sizeFieldFollows;   // the size field counts only what is kept
  std::string message;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class FileCutShort : public ::testing::TestWithParam<CutCase> {};

// Exit status 1, the row named, the old script kept, in both memory modes.
TEST_P(FileCutShort, NamesTheRowAndKeepsTheOldScript) {
  const CutCase& c = GetParam();
  std::string bitmap = Stripes(c.width, c.height);
  bitmap.resize(kDataOffset + c.pixelBytes);
  if (c.sizeFieldFollows) SetSizeField(bitmap, static_cast<uint32_t>(bitmap.size()));
  for (double memory : {kWholeImage, kLineByLine}) {
    SCOPED_TRACE(memory == kWholeImage ? "whole-image mode" : "line-by-line mode");
    const Outcome outcome = Convert(bitmap, memory);
    EXPECT_EQ(outcome.status, kExitFailure);
    EXPECT_EQ(outcome.diagnostics, "pixtrace: logo.bmp: " + c.message + "\n");
    EXPECT_EQ(outcome.script, "the old script");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileCutShort,
    ::testing::Values(
        // One pixel wide: the file size would give rows of one byte each.
        CutCase{"OneRowOfFourThere", 1, 4, 4, true, "the file ends inside row 2 of 4"},
        CutCase{"WideRowsSizeFieldFollows", 100, 4, 16 + 5, true,
                "the file ends inside row 2 of 4"},
        CutCase{"SizeFieldAsTheHeaderSays", 100, 4, 16 * 3 + 15, false,
                "the file ends inside row 4 of 4"},
        CutCase{"NoPixelByte", 8, 3, 0, true, "the file ends inside row 1 of 3"}));

// The same file in the dialog keeps the file-size rule: the 4 bytes of one
// row give four rows of one byte, four rectangles.
TEST(FileCutShort, TheDialogKeepsTheRowLengthOfTheFileSize) {
  std::string bitmap = MakeBitmap({1, 4, 1, [](int, int) { return 0; }});
  bitmap.resize(kDataOffset + 4);
  SetSizeField(bitmap, static_cast<uint32_t>(bitmap.size()));
  FakePlatform fake;
  fake.files["logo.bmp"] = bitmap;
  fake.Type("logo.bmp\nSJ\n\n21\n0\n");
  RunCommandLine(fake, {});
  EXPECT_EQ(CountLines(fake.files["BMP.SCR"], "RECT"), 4);
}

struct SizeFieldCase {
  const char* name;
  int32_t extra;  // added to the right size
};

void PrintTo(const SizeFieldCase& c, std::ostream* os) { *os << c.name; }

class SizeFieldOff : public ::testing::TestWithParam<SizeFieldCase> {};

// A size field that does not match the rows changes nothing: the rows are
// read at their standard length.
TEST_P(SizeFieldOff, ReadsTheRowsAtTheirStandardLength) {
  const std::string right = Stripes(100, 100);
  std::string off = right;
  SetSizeField(off, static_cast<uint32_t>(static_cast<int64_t>(right.size()) + GetParam().extra));
  const Outcome expected = Convert(right, kWholeImage);
  ASSERT_EQ(expected.status, kExitSuccess);
  const Outcome outcome = Convert(off, kWholeImage);
  EXPECT_EQ(outcome.status, kExitSuccess) << outcome.diagnostics;
  EXPECT_EQ(outcome.script, expected.script);
}

INSTANTIATE_TEST_SUITE_P(Table, SizeFieldOff,
                         ::testing::Values(SizeFieldCase{"CountsBytesAfterTheRows", 150},
                                           SizeFieldCase{"SaysTooFew", -1000},
                                           SizeFieldCase{"Zero", -100 * 16 - 62}));

struct BeyondCase {
  const char* name;
  int width;
  int height;
};

void PrintTo(const BeyondCase& c, std::ostream* os) { *os << c.name; }

class BeyondGridBounds : public ::testing::TestWithParam<BeyondCase> {};

// Line by line whatever the memory: the same script, without contour, and
// one line that says why.
TEST_P(BeyondGridBounds, GoesLineByLineAtEveryMemory) {
  const BeyondCase& c = GetParam();
  const std::string bitmap = Stripes(c.width, c.height);
  const Outcome lowMemory = Convert(bitmap, kLineByLine);
  ASSERT_EQ(lowMemory.status, kExitSuccess) << lowMemory.diagnostics;
  EXPECT_EQ(CountLines(lowMemory.script, "CIRCLE"), 0);
  const std::string why = "pixtrace: logo.bmp: no contour: the picture is " +
                          std::to_string(c.width) + " x " + std::to_string(c.height) +
                          " pixels, beyond the 32767 x 32767 that the contour is traced on; "
                          "converted line by line\n";
  EXPECT_NE(lowMemory.diagnostics.find(why), std::string::npos) << lowMemory.diagnostics;
  for (double memory : {kWholeImage, 1e12}) {
    const Outcome outcome = Convert(bitmap, memory);
    EXPECT_EQ(outcome.status, kExitSuccess);
    EXPECT_EQ(outcome.script, lowMemory.script);
    EXPECT_EQ(outcome.diagnostics, lowMemory.diagnostics);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BeyondGridBounds,
                         ::testing::Values(BeyondCase{"Rows", 3, 32768},
                                           // 32761 pixels fill 32768 slots of a row.
                                           BeyondCase{"Columns", 32761, 2}));

}  // namespace
}  // namespace pixtrace
