// The lines a tallied script counts as they are built, against a reading
// of the bytes that reached the file.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "io/files.h"
#include "io/line_tally.h"
#include "io/line_writer.h"
#include "os/platform-fake.h"
#include "script/circle_lines.h"
#include "script/rect_lines.h"
#include "script/wire_lines.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

// A reading of `bytes` as one piece.
LineTally Scanned(const std::string& bytes) {
  LineTally tally;
  tally.Count(bytes.data(), bytes.size());
  return tally;
}

void ExpectSame(const LineTally& counted, const LineTally& read, const std::string& what) {
  EXPECT_EQ(counted.bytes, read.bytes) << what;
  EXPECT_EQ(counted.rectLines, read.rectLines) << what;
  EXPECT_EQ(counted.circleLines, read.circleLines) << what;
  EXPECT_EQ(counted.wireLines, read.wireLines) << what;
  EXPECT_EQ(counted.overflowedField, read.overflowedField) << what;
}

// Every way lines reach a script, mixed at random: RECT lines of both
// modes, CIRCLE and WIRE lines built in place, text in pieces (a line
// begun by pieces and ended by a built one too), whole lines appended,
// and a block larger than the buffer; scales so large now and then that a
// field overflows. The disk fails after `failAfter` bytes (negative: never).
struct Mix {
  unsigned seed;
  long failAfter;
};

LineTally WriteMix(FakePlatform& fake, const Mix& mix) {
  fake.failingOutputPath = "T.SCR";
  fake.writeFailsAfter = mix.failAfter;
  fake.writeError = ErrorNumber::diskFull;
  LineTally tally;
  BitmapFile bitmap(fake);
  ScriptFile out(fake);
  out.Open({ScriptTarget::Kind::created, "T.SCR", &tally}, bitmap);
  std::mt19937 random(mix.seed);
  auto below = [&random](uint32_t n) { return static_cast<int32_t>(random() % n); };
  const float huge = 3e7f;  // a few hundred columns reach the overflow
  const float scale = mix.seed % 3 == 0 ? huge : 0.5f;
  RectLines whole(out, kWholeImageTexts, scale, 1.0f, {});
  RectLines byLine(out, kLineByLineTexts, 1.0f, mix.seed % 3 == 1 ? huge : 2.0f, {});
  CircleLines circles(out, 1.0f, mix.seed % 5 == 0 ? huge : 1.0f, {});
  WireLines wires(out, 1.0f, 1.0f, {});
  const std::string texts[] = {"RECT (1 2) (3 4);\r\n",
                               "CHANGE LAYER 16;\r\n",
                               "WI",
                               "RE 0 (0 0) (1 1);\r\n",
                               "CI",
                               "WINDOW FIT;\r\n",
                               "C",
                               "R",
                               "%\r\n"};
  const std::string block(300 * 1024, 'x');
  test::ErrorOf([&] {
    for (int i = 0; i < 40000; ++i) {
      switch (below(mix.seed % 2 == 0 ? 7 : 6)) {
        case 0:
        case 1: {
          RectLines& lines = below(2) == 0 ? whole : byLine;
          lines.StartRow(below(400));
          const int32_t x = below(900);
          lines.Start(x);
          lines.End(x + 1 + below(40));
          break;
        }
        case 2:
          circles.StartColumn(below(50));
          circles.Write(below(1000));
          break;
        case 3: {
          std::vector<CellCorner> corners(static_cast<std::size_t>(1 + below(8)));
          for (CellCorner& corner : corners) corner = {below(500), below(500)};
          wires.Write(corners);
          break;
        }
        case 4:  // the overflow mark itself only in some mixes
          out.Put(texts[below(std::size(texts) - (mix.seed % 4 == 3 ? 0 : 1))]);
          break;
        case 5: {
          const std::string lines = "RECT (5 6) (7 8);\r\nCIRCLE (1 1) (1 2);\r\nWIRE 0;\r\n";
          out.AppendLines(lines.data(), lines.size());
          break;
        }
        case 6:
          if (below(500) == 0) out.Append(block.data(), block.size());
          break;
      }
    }
    out.Close();
  });
  out.CloseQuietly();
  return tally;
}

TEST(LineCounts, CountedAsBuiltAsReadFromTheFile) {
  for (unsigned seed = 0; seed < 12; ++seed) {
    for (long failAfter : {-1L, 1000L, 300000L, 777777L}) {
      FakePlatform fake;
      const LineTally counted = WriteMix(fake, {seed, failAfter});
      const std::string& bytes = fake.files["T.SCR"];
      ASSERT_LE(counted.bytes, static_cast<int64_t>(bytes.size()));
      // A failed block's bytes may reach the disk in part; they are not
      // counted.
      ExpectSame(counted, Scanned(bytes.substr(0, static_cast<std::size_t>(counted.bytes))),
                 "seed " + std::to_string(seed) + ", failing after " + std::to_string(failAfter));
      if (failAfter < 0) {
        EXPECT_GT(counted.rectLines, 1000) << seed;
      }
    }
  }
}

// One built line among others with an overflowed field marks the script,
// whichever field of whichever kind of line it is.
TEST(LineCounts, OneBuiltLineWithAnOverflowedFieldMarksTheScript) {
  const float huge = 1e5f;  // from column or row 10 on, a field overflows
  struct Case {
    const char* name;
    std::function<void(ScriptFile&, int32_t at)> line;
  };
  const Case cases[] = {
      {"RECT X",
       [&](ScriptFile& out, int32_t at) {
         RectLines lines(out, kWholeImageTexts, huge, 1.0f, {});
         lines.StartRow(1);
         lines.Start(at);
         lines.End(at);
       }},
      {"RECT Y",
       [&](ScriptFile& out, int32_t at) {
         RectLines lines(out, kLineByLineTexts, 1.0f, huge, {});
         lines.StartRow(at);
         lines.Start(1);
         lines.End(2);
       }},
      {"CIRCLE X",
       [&](ScriptFile& out, int32_t at) {
         CircleLines lines(out, huge, 1.0f, {});
         lines.StartColumn(at);
         lines.Write(1);
       }},
      {"CIRCLE Y",
       [&](ScriptFile& out, int32_t at) {
         CircleLines lines(out, 1.0f, huge, {});
         lines.StartColumn(1);
         lines.Write(at);
       }},
      {"WIRE",
       [&](ScriptFile& out, int32_t at) {
         WireLines lines(out, huge, 1.0f, {});
         const CellCorner corners[] = {{1, 1}, {at, 1}};
         lines.Write(corners);
       }},
  };
  for (const Case& c : cases) {
    for (const int32_t last : {9, 20}) {
      FakePlatform fake;
      LineTally tally;
      BitmapFile bitmap(fake);
      ScriptFile out(fake);
      out.Open({ScriptTarget::Kind::created, "T.SCR", &tally}, bitmap);
      for (const int32_t at : {1, 2, last, 3}) c.line(out, at);
      out.Close();
      EXPECT_EQ(tally.overflowedField, last == 20) << c.name;
      ExpectSame(tally, Scanned(fake.files["T.SCR"]), c.name);
    }
  }
}

}  // namespace
}  // namespace pixtrace
