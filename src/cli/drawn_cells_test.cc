// A conversion's preview from the lines its writers hand over (their runs
// and contour cells, not their bytes) is the preview drawn from the bytes,
// and --view's of the script: over pictures and options of every road,
// with the readers' threads or without, one cells reading or several.

#include "cli/drawn_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cli/conversion.h"
#include "cli/options.h"
#include "os/platform-fake.h"
#include "preview/drawn_script.h"
#include "preview/preview.h"
#include "support/random_bitmaps.h"

namespace pixtrace {
namespace {

struct Previewed {
  int status = 0;
  std::string png, output, diagnostics;
  int scriptReads = 0;  // by the preview
  bool wires = false;   // the script has wires
};

// Where the preview is drawn from.
struct Road {
  bool handed;  // the writers hand their lines over
  bool readers;
  std::size_t block;
  int cellReadings;
  // The drawing records up to this many shapes for a reduced picture.
  std::size_t recorded = 0;
  // The script is gone when the preview is drawn (written to /dev/null).
  bool scriptGone = false;
};

// The preview's size: its longest side, and the memory of its bands.
struct Sizes {
  int32_t longestSide = kDefaultLongestSide;
  int64_t budget = kPreviewMemoryBudget;
};

Previewed ConvertAndPreview(const std::string& picture, std::vector<std::string> options,
                            double memory, const Road* road, Sizes sizes = {}) {
  FakePlatform fake;
  fake.files["p.bmp"] = picture;
  fake.freeMemory = memory;
  for (const char* option : {"-q", "-o", "out.scr", "--preview", "out.png", "p.bmp"})
    options.push_back(option);
  const CommandLine line = ParseCommandLine(options);
  Previewed run;
  PreviewRequest request;
  request.scriptPath = "out.scr";
  request.previewPath = "out.png";
  request.longestSide = sizes.longestSide;
  request.memoryBudget = sizes.budget;
  if (road == nullptr) {  // --view of the script written
    run.status = RunConversion(fake, line);
    run.wires = fake.files["out.scr"].find("\nWIRE ") != std::string::npos;
    fake.freeMemory = 1e9;  // the conversion's memory mode is chosen
    if (run.status == 0) run.status = WritePreview(fake, request);
  } else {
    DrawnScript drawn(kPreviewMemoryBudget, sizes.longestSide, road->readers, road->block,
                      road->cellReadings);
    drawn.TakeHandedLines(road->handed);
    drawn.RecordShapes(road->recorded);
    run.status = RunConversion(fake, line, &drawn);
    fake.freeMemory = 1e9;
    if (run.status == 0) {
      drawn.Finish();
      if (road->scriptGone) fake.files.erase("out.scr");
      request.drawn = &drawn;
      fake.onOpenInput = [&](const std::string& path) { run.scriptReads += path == "out.scr"; };
      run.status = WritePreview(fake, request);
    }
  }
  run.png = fake.files.count("out.png") ? fake.files["out.png"] : "(none)";
  run.output = fake.output;
  run.diagnostics = fake.diagnostics;
  return run;
}

TEST(DrawnCells, HandedLinesDrawThePreviewOfTheirBytes) {
  std::mt19937 random(28);
  const std::vector<std::string> pictures = {
      testing::RandomBitmap(random, 150, 40, 1, 0.5),
      testing::RandomBitmap(random, 70, 30, 1, 0.9),
      testing::RandomValueBitmap(random, 90, 25, 8, 0.4, 0),
      testing::RandomValueBitmap(random, 67, 20, 4, 0.3, 0),
  };
  const std::vector<std::vector<std::string>> optionSets = {
      {"--scale", "1", "--unit", "mil", "--layer", "16", "--no-mirror", "--value", "0"},
      {"--scale", "1", "--layer", "16", "--value", "0"},
      {"--scale", "2,3", "--unit", "mm", "--layer", "21", "--value", "0"},
      {"--dpi", "600", "--layer", "1", "--origin", "center", "--value", "0"},
      {"--scale", "1", "--unit", "mil", "--origin", "-99999.5,1e5", "--value", "0"},
      {"--scale", "0.3", "--unit", "mm", "--merge", "--value", "0"},
      {"--scale", "1", "--unit", "mil", "--contour", "none", "--value", "0"},
      {"--scale", "1", "--unit", "mil", "--contour", "wires", "--value", "0"},
  };
  const std::vector<Road> roads = {
      {true, true, DrawnScript::kBlockBytes, 3},
      {true, true, 100, 3},
      {true, true, DrawnScript::kBlockBytes, 1},
      {true, false, DrawnScript::kBlockBytes, 3},
  };
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    for (std::size_t o = 0; o < optionSets.size(); ++o) {
      const std::vector<std::string>& options = optionSets[o];
      for (double memory : {1e9, 1.0}) {  // whole image, line by line
        std::string name = "picture " + std::to_string(p) + (memory > 1 ? " whole" : " lines");
        for (const std::string& option : options) name += " " + option;
        SCOPED_TRACE(name);
        const Previewed viewed = ConvertAndPreview(pictures[p], options, memory, nullptr);
        const Road bytes = {false, true, DrawnScript::kBlockBytes, 1};
        const Previewed fromBytes = ConvertAndPreview(pictures[p], options, memory, &bytes);
        for (const Road& road : roads) {
          const Previewed drawn = ConvertAndPreview(pictures[p], options, memory, &road);
          EXPECT_EQ(drawn.status, viewed.status) << drawn.diagnostics;
          EXPECT_TRUE(drawn.png == viewed.png)
              << "handed " << road.handed << ", readers " << road.readers << ", block "
              << road.block << ", cell readings " << road.cellReadings;
          EXPECT_EQ(drawn.output, viewed.output);
          EXPECT_EQ(drawn.diagnostics, viewed.diagnostics);
          // The script is read back only where it is from the bytes too.
          EXPECT_EQ(drawn.scriptReads, fromBytes.scriptReads);
        }
        // The benchmark's options: drawn from the cells.
        if (o == 0) {
          EXPECT_EQ(fromBytes.scriptReads, 0);
        }
      }
    }
  }
}

// A reduced PNG is drawn from the shapes the conversion's drawing
// recorded, without reading the script back: the preview --view draws of
// the script, in one band or many, whatever the readers; where a shape
// was not recorded (too many of them, a wire, no readers), the script is
// read as before.
TEST(DrawnCells, RecordedShapesDrawAReducedPreviewAsTheScriptDoes) {
  std::mt19937 random(29);
  const std::vector<std::string> pictures = {
      testing::RandomBitmap(random, 150, 40, 1, 0.5),
      testing::RandomValueBitmap(random, 90, 25, 8, 0.4, 0),
      testing::RandomValueBitmap(random, 67, 20, 4, 0.3, 0),
  };
  const std::vector<std::vector<std::string>> optionSets = {
      {"--scale", "1", "--unit", "mil", "--layer", "16", "--no-mirror", "--value", "0"},
      {"--scale", "2,3", "--unit", "mm", "--layer", "21", "--value", "0"},
      {"--scale", "0.3", "--unit", "mm", "--merge", "--value", "0"},
      {"--scale", "1", "--unit", "mil", "--contour", "wires", "--value", "0"},
  };
  constexpr std::size_t kAll = 1 << 20;
  const std::vector<Road> roads = {
      {true, true, DrawnScript::kBlockBytes, 3, kAll},
      {true, true, 100, 1, kAll},
      {false, true, DrawnScript::kBlockBytes, 1, kAll},
      {true, true, DrawnScript::kBlockBytes, 3, 5},
      {true, false, DrawnScript::kBlockBytes, 3, kAll},
      {true, true, DrawnScript::kBlockBytes, 3, kAll, true},
  };
  // Every picture is longer than these sides. One band; bands of a few rows, whose shapes are kept;
  // bands of a row or two.
  const std::vector<Sizes> sizesSet = {{31, kPreviewMemoryBudget}, {23, 3000}, {40, 700}};
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    for (std::size_t o = 0; o < optionSets.size(); ++o) {
      const std::vector<std::string>& options = optionSets[o];
      for (double memory : {1e9, 1.0}) {  // whole image, line by line
        for (const Sizes& sizes : sizesSet) {
          std::string name = "picture " + std::to_string(p) + (memory > 1 ? " whole" : " lines") +
                             ", longest side " + std::to_string(sizes.longestSide) + ", budget " +
                             std::to_string(sizes.budget);
          for (const std::string& option : options) name += " " + option;
          SCOPED_TRACE(name);
          const Previewed viewed = ConvertAndPreview(pictures[p], options, memory, nullptr, sizes);
          for (const Road& road : roads) {
            SCOPED_TRACE("handed " + std::to_string(road.handed) + ", readers " +
                         std::to_string(road.readers) + ", block " + std::to_string(road.block) +
                         ", recorded " + std::to_string(road.recorded) + ", script gone " +
                         std::to_string(road.scriptGone));
            const Previewed drawn = ConvertAndPreview(pictures[p], options, memory, &road, sizes);
            const bool whole = road.recorded == kAll && road.readers && !viewed.wires;
            if (whole) {
              EXPECT_EQ(drawn.scriptReads, 0);
            }
            if (road.scriptGone && !whole && viewed.status == 0) {  // read back, and gone
              EXPECT_EQ(drawn.status, 1);
              EXPECT_NE(drawn.diagnostics.find("cannot be read back"), std::string::npos)
                  << drawn.diagnostics;
              continue;
            }
            EXPECT_EQ(drawn.status, viewed.status) << drawn.diagnostics;
            EXPECT_TRUE(drawn.png == viewed.png);
            EXPECT_EQ(drawn.output, viewed.output);
            EXPECT_EQ(drawn.diagnostics, viewed.diagnostics);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace pixtrace
