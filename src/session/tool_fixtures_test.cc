// Bitmaps written by real tools (tests/fixtures/make_tool_bitmaps.sh): run
// through the whole program, every one is drawn exactly. The rectangles of
// the script, rasterised back, are the pixels of the filter value that
// Pillow decoded from the same file (NAME.idx.pgm); the contour circles lie
// on the outline of those pixels; and a compressed or OS/2 file gives the
// screen and script of its uncompressed Windows twin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "os/platform-fake.h"
#include "session/run_sequence.h"

namespace pixtrace {
namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(PIXTRACE_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Palette indices, top row first.
using Indices = std::vector<std::vector<int>>;

Indices ReadIndices(const std::string& name) {
  std::istringstream in(ReadFixture(name + ".idx.pgm"));
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  Indices rows(static_cast<std::size_t>(height), std::vector<int>(static_cast<std::size_t>(width)));
  for (auto& row : rows) {
    for (int& value : row) in >> value;
  }
  EXPECT_TRUE(in) << name;
  return rows;
}

struct Outcome {
  std::string screen;
  std::string script;
};

Outcome RunOn(const std::string& bitmap, int filter, bool lineByLine) {
  FakePlatform fake;
  fake.files["pic.bmp"] = bitmap;
  fake.freeMemory = lineByLine ? 0 : 1e9;
  char hex[8];
  std::snprintf(hex, sizeof hex, "%X", filter);
  fake.Type("pic.bmp\nSJ\n\n16\n" + std::string(hex) + "\n");
  RunProgram(fake);
  return {fake.output, fake.files["BMP.SCR"]};
}

// The numbers of a script line, in order.
std::vector<double> Numbers(const std::string& line) {
  std::vector<double> numbers;
  std::size_t at = 0;
  while ((at = line.find_first_of("-0123456789", at)) != std::string::npos) {
    std::size_t end = line.find_first_not_of("-0123456789.", at);
    numbers.push_back(std::stod(line.substr(at, end - at)));
    at = end;
  }
  return numbers;
}

using Cells = std::set<std::pair<int, int>>;  // (stored row from 1, column)

// The cells the RECT lines cover and the centres of the CIRCLE lines, at
// scale 1: a run from column a to b in row r is (a - 0.5, r - 0.5) to
// (b + 0.5, r + 0.5), a circle's centre is (c, r).
void ReadScript(const std::string& script, Cells& drawn, Cells& circles) {
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<double> n = Numbers(line);
    if (line.starts_with("RECT") && n.size() == 4) {
      const int row = static_cast<int>(std::lround(n[1] + 0.5));
      for (long c = std::lround(n[0] + 0.5); c <= std::lround(n[2] - 0.5); ++c) {
        EXPECT_TRUE(drawn.insert({row, static_cast<int>(c)}).second) << "drawn twice: " << line;
      }
    } else if (line.starts_with("CIRCLE") && n.size() == 4) {
      circles.insert({static_cast<int>(std::lround(n[1])), static_cast<int>(std::lround(n[0]))});
    }
  }
}

struct ToolFile {
  const char* name;
  const char* twin;  // the same picture, uncompressed with a Windows header; or null
};

class ToolFiles : public ::testing::TestWithParam<ToolFile> {};

TEST_P(ToolFiles, DrawnExactlyInBothModes) {
  const ToolFile& tool = GetParam();
  const std::string file = ReadFixture(std::string(tool.name) + ".bmp");
  const Indices indices = ReadIndices(tool.name);
  const int height = static_cast<int>(indices.size());
  const int width = static_cast<int>(indices[0].size());
  std::map<int, int> histogram;
  for (const auto& row : indices) {
    for (int value : row) ++histogram[value];
  }
  // The two most and the least frequent value, and one that does not occur.
  std::vector<std::pair<int, int>> byCount;
  for (auto [value, count] : histogram) byCount.push_back({count, value});
  std::sort(byCount.rbegin(), byCount.rend());
  std::set<int> filters = {byCount.front().second, byCount.back().second};
  if (byCount.size() > 1) filters.insert(byCount[1].second);
  int absent = 0;
  while (histogram.count(absent)) ++absent;
  if (absent < 256) filters.insert(absent);

  for (int filter : filters) {
    Cells wanted, outline;
    for (int r = 1; r <= height; ++r) {
      for (int c = 0; c < width; ++c) {
        if (indices[static_cast<std::size_t>(height - r)][static_cast<std::size_t>(c)] == filter) {
          wanted.insert({r, c});
        }
      }
    }
    for (auto [r, c] : wanted) {
      bool inner = r > 1 && r < height && c > 0 && c < width - 1;
      for (int dr = -1; dr <= 1 && inner; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) inner = inner && wanted.count({r + dr, c + dc});
      }
      if (!inner) outline.insert({r, c});
    }
    for (bool lineByLine : {false, true}) {
      SCOPED_TRACE(std::string(lineByLine ? "line by line" : "whole image") + ", filter " +
                   std::to_string(filter));
      const Outcome run = RunOn(file, filter, lineByLine);
      ASSERT_NE(run.screen.find("read the BMP.SCR file"), std::string::npos) << run.screen;
      Cells drawn, circles;
      ReadScript(run.script, drawn, circles);
      EXPECT_EQ(drawn, wanted);
      EXPECT_EQ(circles, lineByLine ? Cells{} : outline);
      if (tool.twin != nullptr) {
        const Outcome twin =
            RunOn(ReadFixture(std::string(tool.twin) + ".bmp"), filter, lineByLine);
        EXPECT_EQ(run.script, twin.script);
        EXPECT_EQ(run.screen, twin.screen);
      }
    }
  }
  if (tool.twin != nullptr) {
    EXPECT_EQ(ReadIndices(tool.twin), indices);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolFiles,
    ::testing::Values(
        // ImageMagick 6.9: 8-bit palette files are run-length compressed
        // unless told otherwise; BMP2: writes OS/2 core headers.
        ToolFile{"im_p8_default", "im_p8_none"}, ToolFile{"im_p8_bmp3", "im_p8_bmp3_none"},
        ToolFile{"im_p8_bmp2", "im_p8_bmp3_none"}, ToolFile{"im_p4_default", nullptr},
        ToolFile{"im_p4_bmp2", "im_p4_bmp3"}, ToolFile{"im_1_default", nullptr},
        ToolFile{"im_1_bmp2", "im_1_bmp3"},
        // GraphicsMagick 1.3 compresses 8-bit palette files too.
        ToolFile{"gm_p8", "gm_p8_none"}, ToolFile{"gm_p4", nullptr},
        ToolFile{"gm_p4_bmp2", "gm_p4"}, ToolFile{"gm_1", nullptr},
        // ffmpeg 5.1, netpbm 11.1 (-os2 gives the core header), OpenCV 4.6,
        // Pillow 9.4.
        ToolFile{"ff_monob", nullptr}, ToolFile{"ff_pal8", nullptr},
        ToolFile{"ff_rgb4_byte", nullptr}, ToolFile{"ff_gray", nullptr},
        ToolFile{"pbm_p4", nullptr}, ToolFile{"pbm_os2_p4", "pbm_p4"},
        ToolFile{"pbm_os2_1", "mono37x23_h40"}, ToolFile{"pbm_p8", nullptr},
        ToolFile{"cv_gray", nullptr}, ToolFile{"pil_l", nullptr}),
    [](const ::testing::TestParamInfo<ToolFile>& info) { return info.param.name; });

}  // namespace
}  // namespace pixtrace
