// Every picture of the real-tool set (tests/fixtures/pictures) gives the
// script of its 1-bit twin, the BMP of the pixels drawn by Pillow's decoding
// and the brightness rule, byte for byte, in both memory modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/exit_status.h"
#include "os/platform-fake.h"
#include "support/fixture_files.h"

namespace pixtrace {
namespace {

constexpr double kWholeImage = 1e9;
constexpr double kLineByLine = 1;

std::vector<std::string> Pictures() {
  std::vector<std::string> names;
  const std::filesystem::path folder =
      std::filesystem::path(PIXTRACE_SOURCE_DIR) / "tests/fixtures/pictures";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    if (name.starts_with("source.") || name.starts_with("bad_") || name.starts_with("e2e_") ||
        name.ends_with(".twin.bmp"))
      continue;
    if (extension == ".png" || extension == ".bmp" || extension == ".jpg" || extension == ".pbm" ||
        extension == ".pgm" || extension == ".ppm" || extension == ".svg")
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string TwinOf(const std::string& name) {
  return name.substr(0, name.rfind('.')) + ".twin.bmp";
}

struct Outcome {
  int status = 0;
  std::string script;
  std::string output;
  std::string diagnostics;
};

Outcome Convert(const std::string& name, const std::string& contents,
                std::vector<std::string> options, double memory) {
  FakePlatform fake;
  fake.files[name] = contents;
  fake.freeMemory = memory;
  options.push_back("-o");
  options.push_back("out.scr");
  options.push_back(name);
  Outcome run;
  run.status = RunCommandLine(fake, options);
  run.script = fake.files["out.scr"];
  run.output = fake.output;
  run.diagnostics = fake.diagnostics;
  return run;
}

// The memory that takes a picture line by line: for an SVG, rendered whole,
// its pixels (4 bytes each) but less than its twin's grid.
double LineByLineMemoryOf(const std::string& name) {
  if (name == "svg_mm.svg") return 58000;  // 142 x 94: 53 392 of 61 792
  if (name == "svg_px.svg") return 63000;  // 150 x 100: 60 000 of 65 694
  if (name == "svg_w10") return 155000;    // 236 x 157: 148 208 of 164 054
  return kLineByLine;
}

class PictureTwins : public ::testing::TestWithParam<std::string> {};

TEST_P(PictureTwins, SameScriptAsTheOneBitTwin) {
  const std::string& name = GetParam();
  const std::string picture = test::ReadFixture("pictures/" + name);
  const std::string twin = test::ReadFixture("pictures/" + TwinOf(name));
  for (const double memory : {kWholeImage, kLineByLine}) {
    // A drawing rendered whole takes its pixels of the memory: line by line
    // with a little more than they take.
    const double given = memory == kLineByLine ? LineByLineMemoryOf(name) : memory;
    const Outcome drawn = Convert(name, picture, {"--layer", "21"}, given);
    if (name.find("interlaced") != std::string::npos && memory == kLineByLine) {
      // Decoded whole, which the memory of line-by-line mode does not hold.
      EXPECT_EQ(drawn.status, kExitFailure);
      EXPECT_NE(drawn.diagnostics.find(": an interlaced PNG is decoded whole"), std::string::npos)
          << drawn.diagnostics;
      continue;
    }
    const Outcome expected = Convert("twin.bmp", twin, {"--layer", "21", "--value", "1"}, given);
    ASSERT_EQ(expected.status, kExitSuccess) << expected.diagnostics;
    ASSERT_EQ(drawn.status, kExitSuccess) << drawn.diagnostics;
    EXPECT_NE(drawn.script.find("RECT"), std::string::npos);
    EXPECT_EQ(drawn.script, expected.script)
        << (memory == kWholeImage ? "whole-image mode" : "line-by-line mode");
    EXPECT_EQ(drawn.output.find("line-by-line") != std::string::npos, memory == kLineByLine);
  }
}

// An SVG rendered at the width asked for: 10 mm at 600 dpi is 236 pixels,
// the script of rsvg-convert's rendering at 236 x 157 drawn as 10 mm.
TEST(PictureTwins, AnSvgRenderedAtTheWidthAskedFor) {
  const std::string picture = test::ReadFixture("pictures/svg_mm.svg");
  const std::string twin = test::ReadFixture("pictures/svg_mm_w10.twin.bmp");
  for (const double memory : {kWholeImage, kLineByLine}) {
    const double given = memory == kLineByLine ? LineByLineMemoryOf("svg_w10") : memory;
    const Outcome drawn = Convert("logo.svg", picture, {"--width", "10mm"}, given);
    const Outcome expected = Convert(
        "twin.bmp", twin, {"--scale", "0.0423728813559322", "--unit", "mm", "--value", "1"}, given);
    ASSERT_EQ(drawn.status, kExitSuccess) << drawn.diagnostics;
    EXPECT_EQ(drawn.script, expected.script);
    EXPECT_NE(drawn.output.find("236 x 157 pixels, SVG"), std::string::npos) << drawn.output;
  }
}

INSTANTIATE_TEST_SUITE_P(RealTools, PictureTwins, ::testing::ValuesIn(Pictures()),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace pixtrace
