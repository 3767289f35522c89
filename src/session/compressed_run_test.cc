// Whole runs of run-length compressed bitmaps: the script and the screen are
// those of the same picture stored uncompressed, in both modes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/platform-fake.h"
#include "session/run_sequence.h"
#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

struct RunResult {
  std::string screen;
  std::string script;
  bool scriptOpened = false;
};

// The dialog answered with scale factors 1, layer 16 and `filter`; a free
// memory of 0 makes the run go line by line.
RunResult RunOn(const std::string& bitmap, bool lineByLine, const std::string& filter = "3",
                const std::string& oldScript = "") {
  FakePlatform fake;
  fake.files["pic.bmp"] = bitmap;
  if (!oldScript.empty()) fake.files["BMP.SCR"] = oldScript;
  fake.freeMemory = lineByLine ? 0 : 1e9;
  fake.Type("pic.bmp\nSJ\n\n16\n" + filter + "\n");
  RunProgram(fake);
  return {fake.output, fake.files["BMP.SCR"], !fake.openedForOutput.empty()};
}

using Rows = std::vector<std::vector<int>>;  // first stored row first

std::string Twin(const Rows& rows, int bits) {
  return testing::MakeBitmap(
      {static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), bits,
       [&rows](int c, int r) {
         return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
       }});
}

struct HandMade {
  const char* name;
  int bits;
  std::string stream;
  Rows rows;  // the picture the stream draws
};

// Each command of both formats: encoded and absolute runs (with and without
// their pad byte), end of line, delta within a row and across rows, end of
// bitmap before the last row.
const HandMade kRle8{"Rle8",
                     8,
                     std::string("\x02\x03"
                                 "\x00\x04\x03\x01\x03\x02"
                                 "\x00\x00"
                                 "\x00\x02\x02\x01"
                                 "\x01\x03"
                                 "\x00\x03\x03\x03\x01\x00"
                                 "\x00\x00"
                                 "\x01\x03"
                                 "\x00\x02\x02\x00"
                                 "\x01\x03"
                                 "\x00\x01",
                                 34),
                     {{3, 3, 3, 1, 3, 2},
                      {0, 0, 0, 0, 0, 0},
                      {0, 0, 3, 3, 3, 1},
                      {3, 0, 0, 3, 0, 0},
                      {0, 0, 0, 0, 0, 0}}};
const HandMade kRle4{"Rle4",
                     4,
                     std::string("\x05\x31"
                                 "\x00\x00"
                                 "\x00\x03\x13\x30"
                                 "\x00\x02\x01\x01"
                                 "\x01\x30"
                                 "\x00\x00"
                                 "\x00\x05\x33\x13\x30\x00"
                                 "\x00\x01",
                                 22),
                     {{3, 1, 3, 1, 3}, {1, 3, 3, 0, 0}, {0, 0, 0, 0, 3}, {3, 3, 1, 3, 3}}};

std::string Compressed(const HandMade& h) {
  return testing::MakeCompressedBitmap(static_cast<int>(h.rows[0].size()),
                                       static_cast<int>(h.rows.size()), h.bits, h.bits == 8 ? 1 : 2,
                                       h.stream);
}

class HandMadeFiles : public ::testing::TestWithParam<HandMade> {};

TEST_P(HandMadeFiles, RunAsTheirUncompressedTwinInBothModes) {
  const HandMade& h = GetParam();
  for (bool lineByLine : {false, true}) {
    SCOPED_TRACE(lineByLine ? "line by line" : "whole image");
    const RunResult compressed = RunOn(Compressed(h), lineByLine);
    const RunResult twin = RunOn(Twin(h.rows, h.bits), lineByLine);
    EXPECT_EQ(compressed.screen, twin.screen);
    EXPECT_EQ(compressed.script, twin.script);
    EXPECT_NE(twin.script.find("RECT"), std::string::npos);
    EXPECT_NE(twin.screen.find("color $3 has been filtered"), std::string::npos);
  }
}

// A stream cut at any byte ends the run with error 5 and keeps the lines of
// the rows before the one it ends in.
TEST_P(HandMadeFiles, CutAnywhereIsError5WithTheEarlierRowsKept) {
  const HandMade& h = GetParam();
  const std::string whole = Compressed(h);
  const std::size_t header = whole.size() - h.stream.size();
  for (bool lineByLine : {false, true}) {
    const RunResult full = RunOn(whole, lineByLine);
    for (std::size_t cut = 0; cut < h.stream.size(); ++cut) {
      SCOPED_TRACE(cut);
      const RunResult run = RunOn(whole.substr(0, header + cut), lineByLine);
      EXPECT_TRUE(run.screen.ends_with("Illegal function call ***\n")) << run.screen;
      EXPECT_TRUE(full.script.starts_with(run.script));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Compressed, HandMadeFiles, ::testing::Values(kRle8, kRle4),
                         [](const ::testing::TestParamInfo<HandMade>& info) {
                           return info.param.name;
                         });

// A compression the rows cannot be read with ends the run before "BMP.SCR"
// is opened: the script of an earlier run stays as it was.
TEST(CompressedRun, RejectedCompressionLeavesTheOldScript) {
  std::string jpeg = Compressed(kRle8);
  jpeg[30] = 4;
  const RunResult run = RunOn(jpeg, false, "3", "old script\r\n");
  EXPECT_FALSE(run.scriptOpened);
  EXPECT_EQ(run.script, "old script\r\n");
  EXPECT_TRUE(run.screen.ends_with("save the BMP file uncompressed\n")) << run.screen;
}

// OS/2 bitmaps run as their Windows twins.
TEST(CoreHeaderRun, RunsAsTheWindowsTwin) {
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    const testing::BitmapPicture picture{23, 9, bits, [](int c, int r) { return (c * r) % 5; }};
    for (bool lineByLine : {false, true}) {
      const RunResult core = RunOn(testing::MakeCoreBitmap(picture), lineByLine, "1");
      const RunResult windows = RunOn(testing::MakeBitmap(picture), lineByLine, "1");
      EXPECT_EQ(core.screen, windows.screen);
      EXPECT_EQ(core.script, windows.script);
      EXPECT_NE(windows.script.find("RECT"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace pixtrace
