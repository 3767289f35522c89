// The summary's figures of the script (its RECT, CIRCLE and WIRE lines and
// its bytes), counted as the lines are built, against a reading of the
// written script, on every road the lines take.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/exit_status.h"
#include "io/line_tally.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

using testing::MakeBitmap;

// Runs of every length, rows that repeat, and more than a buffer of lines.
std::string Picture(int bitsPerPixel) {
  // One bit gives 2 colours and eight bits give 256, so the callback's remainders stay within what
  // the bitmap's depth can hold.
  const int colors = 1 << bitsPerPixel;
  return MakeBitmap({700, 90, bitsPerPixel, [colors](int col, int row) {
                       // Rows 3 to 5, 15 to 17 and so on depend on the column alone, so three
                       // neighbouring rows are identical, with runs five columns wide.
                       if ((row / 3) % 4 == 1) return (col / 5) % colors;
                       return ((col * 7 + row * 3) / (1 + row % 5)) % colors;
                     }});
}

// One way through the converter: `freeMemory` picks the mode (1e9 for the whole image, 1 for line
// by line) and `extra` holds the options that pick the rest.
struct Road {
  const char* name;
  int bitsPerPixel;
  double freeMemory;
  std::vector<std::string> extra;
};

// The first number after `before` in the summary, or -1.
long long Figure(const std::string& summary, const std::string& pattern) {
  // The pattern needs a capture group of digits, because `match[1]` is what gets converted. No
  // count can be -1, so callers can tell a figure the summary leaves out from a count of zero.
  std::smatch match;
  if (!std::regex_search(summary, match, std::regex(pattern))) return -1;
  return std::stoll(match[1]);
}

TEST(LineCounts, TheSummaryCountsWhatTheScriptHolds) {
  const std::vector<Road> roads = {
      {"packed, whole image", 1, 1e9, {}},
      {"byte grid, whole image", 8, 1e9, {}},
      {"wires", 1, 1e9, {"--contour", "wires"}},
      {"no contour", 8, 1e9, {"--contour", "none"}},
      {"line by line", 1, 1, {}},
      {"line by line, bytes", 8, 1, {}},
      {"merged, whole image", 1, 1e9, {"--merge"}},
      {"merged, line by line", 8, 1, {"--merge"}},
      {"layers", 1, 1e9, {"--layer", "1,16"}},
      {"layers by selection", 8, 1e9, {"--draw", "dark=Top", "--draw", "light=Bottom"}},
      {"to standard output", 1, 1e9, {"--output", "-"}},
  };
  for (const Road& road : roads) {
    FakePlatform fake;
    fake.files["pic.bmp"] = Picture(road.bitsPerPixel);
    fake.freeMemory = road.freeMemory;
    std::vector<std::string> arguments = {"--scale", "1"};
    // Of the table's roads, only the two eight-bit ones without options of their own get this
    // value.
    if (road.bitsPerPixel > 1 && road.extra.empty())
      arguments.insert(arguments.end(), {"--value", "3"});
    arguments.insert(arguments.end(), road.extra.begin(), road.extra.end());
    arguments.push_back("pic.bmp");
    ASSERT_EQ(RunCommandLine(fake, arguments), kExitSuccess) << road.name << fake.diagnostics;
    // With `--output -` the script itself takes up standard output, so the summary is looked for
    // in the diagnostics instead. The test knows that road by its second extra option being "-".
    const bool toOutput = road.extra.size() == 2 && road.extra[1] == "-";
    const std::string& script = toOutput ? fake.output : fake.files["pic.scr"];
    const std::string& summary = toOutput ? fake.diagnostics : fake.output;
    LineTally read;
    read.Count(script.data(), script.size());
    // A script with hardly any rectangles would make the comparisons below agree too easily.
    ASSERT_GT(read.rectLines, 100) << road.name;
    EXPECT_EQ(Figure(summary, R"(script: (\d+) RECT)"), read.rectLines) << road.name << summary;
    EXPECT_EQ(Figure(summary, R"((\d+) bytes\))"), read.bytes) << road.name << summary;
    // Roads differ in the contour they draw, so either figure may be absent, which gives -1 and
    // skips its check. A figure that is present must match the script and be above zero: a summary
    // saying "0 WIRE lines" fails.
    const long long circles = Figure(summary, R"((\d+) CIRCLE lines)");
    const long long wires = Figure(summary, R"((\d+) WIRE lines)");
    if (circles >= 0) {
      EXPECT_EQ(circles, read.circleLines) << road.name;
      EXPECT_GT(circles, 0) << road.name;
    }
    if (wires >= 0) {
      EXPECT_EQ(wires, read.wireLines) << road.name;
      EXPECT_GT(wires, 0) << road.name;
    }
  }
}

}  // namespace
}  // namespace pixtrace
