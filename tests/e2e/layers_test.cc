// Several layers from one picture through the built program: the sections,
// the mirror, the grow and the summary as a user meets them.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"
#include "support/script_raster.h"

namespace pixtrace::testing {
namespace {

using Cells = std::set<std::pair<int, int>>;

// Each layer's RECT lines, by the CHANGE LAYER that opens its section.
std::map<int, std::string> SectionsOf(const std::string& script, std::vector<int>& order) {
  std::map<int, std::string> sections;
  // RECT lines before the first CHANGE LAYER would land under key 0, and a layer without RECT
  // lines gets no entry, so at() on the result throws for it.
  int layer = 0;
  for (const std::string& line : ScriptLines(script)) {
    int number = 0;
    // Layer 199, the contour, opens no section: it is left out of order, and layer keeps its
    // earlier value.
    if (std::sscanf(line.c_str(), "CHANGE LAYER %d", &number) == 1 && number != 199) {
      layer = number;
      // The vector keeps the sequence of the script, which the map, sorted by number, would lose.
      order.push_back(number);
    } else if (line.rfind("RECT", 0) == 0) {
      sections[layer] += line + "\n";
    }
  }
  return sections;
}

// Turns RECT lines back into the picture's cells, with scale as the side of one pixel in script
// units, such as 1.0 / 600 at 600 dpi. As sets, two layers compare equal whatever the order of
// their rectangles.
Cells CellsOf(const std::string& rects, double scale) {
  const auto cells = RectCells(rects, scale, scale);
  return Cells(cells.begin(), cells.end());
}

std::string SampleLogo() {
  return TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) + "/doc/sample-logo.bmp");
}

TEST(Layers, AnExposedCopperLogoInOneScript) {
  TempFolder folder;
  folder.Write("logo.bmp", SampleLogo());
  // At 600 dpi, 2 mil are 0.002 x 600 = 1.2 pixels, so the stop layer must come out larger than
  // the copper.
  const RunResult run = RunCommand(folder, {"--dpi", "600", "--draw", "dark=Top,tStop", "--grow",
                                            "tStop=2mil", "-o", "logo.scr", "logo.bmp"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<int> order;
  const auto sections = SectionsOf(folder.Read("logo.scr"), order);
  EXPECT_EQ(order, (std::vector<int>{1, 29}));
  const Cells copper = CellsOf(sections.at(1), 1.0 / 600);
  const Cells stop = CellsOf(sections.at(29), 1.0 / 600);
  // With no copper cells the loop below would check nothing and pass.
  ASSERT_FALSE(copper.empty());
  for (const auto& cell : copper)
    EXPECT_EQ(stop.count(cell), 1u) << "the opening covers the copper";
  EXPECT_GT(stop.size(), copper.size());
  for (const auto& [layer, name] : {std::pair<int, const char*>{1, "Top"}, {29, "tStop"}}) {
    const std::string line = "layer " + std::to_string(layer) + " (" + name + "): ";
    const std::size_t at = run.out.find(line);
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string rects = std::to_string(RectLineCount(sections.at(layer))) + " RECT lines";
    // The search starts at this layer's summary line, so a count printed for an earlier layer
    // cannot satisfy it.
    EXPECT_NE(run.out.find(rects, at), std::string::npos) << run.out;
  }
  EXPECT_NE(run.out.find("grown by 2mil"), std::string::npos) << run.out;
}

// Line by line, each layer one more pass over the file, under a limit that
// leaves no room for the whole picture.
TEST(Layers, LineByLineTopAndBottomUnderALimit) {
#ifdef PIXTRACE_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot be set under the sanitizers";
#endif
  TempFolder folder;
  // The blocks are not symmetric from left to right: in row 0, column 0 gives 0 % 3 == 0 and
  // column 7999 gives 26 % 3 == 2. A bottom layer drawn unmirrored would therefore fail the
  // comparison.
  folder.Write("big.bmp", MakeBitmap({8000, 2500, 1,
                                      [](int c, int r) { return (c / 300 + r / 700) % 3 == 0; }}));
  const RunResult run = RunCommand(
      folder,
      {"--scale", "1", "--layer", "tPlace,bPlace", "--value", "1", "-o", "big.scr", "big.bmp"},
      64LL << 20);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("line-by-line mode"), std::string::npos) << run.out;
  std::vector<int> order;
  const auto sections = SectionsOf(folder.Read("big.scr"), order);
  EXPECT_EQ(order, (std::vector<int>{21, 22}));
  const Cells top = CellsOf(sections.at(21), 1);
  Cells mirrored;
  // Column c goes to 7999 - c, so 0 and 7999 change places; rows stay.
  for (const auto& [c, r] : top) mirrored.insert({8000 - 1 - c, r});
  EXPECT_EQ(CellsOf(sections.at(22), 1), mirrored);
}

// A JPEG and a PNG drawn by layers: dark on copper as the one-layer run
// draws it by its default threshold, light on the silk, each layer named
// by the selection asked for.
TEST(Layers, AnyPictureDrawsByLayers) {
  for (const char* name : {"pil_colour.jpg", "im_rgba.png"}) {
    TempFolder folder;
    folder.Write(name, TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) +
                                            "/tests/fixtures/pictures/" + name));
    // --no-mirror keeps the bottom layer bStop in the picture's own orientation, so its cells can
    // be compared directly with the one-layer run.
    const RunResult layered =
        RunCommand(folder, {"--scale", "1", "--draw", "dark=Top", "--draw", "light=tPlace",
                            "--layer", "bStop", "--no-mirror", "-o", "layers.scr", name});
    ASSERT_EQ(layered.exitStatus, 0) << name << ": " << layered.err;
    const RunResult one = RunCommand(folder, {"-q", "--scale", "1", "-o", "one.scr", name});
    ASSERT_EQ(one.exitStatus, 0) << one.err;
    std::vector<int> order;
    const auto sections = SectionsOf(folder.Read("layers.scr"), order);
    // The layer from --layer comes first although it is given last, then the --draw layers in
    // their order.
    EXPECT_EQ(order, (std::vector<int>{30, 1, 21}));
    std::vector<int> oneOrder;
    const auto oneSections = SectionsOf(folder.Read("one.scr"), oneOrder);
    EXPECT_EQ(CellsOf(sections.at(1), 1), CellsOf(oneSections.at(198), 1)) << name;
    EXPECT_EQ(CellsOf(sections.at(30), 1), CellsOf(oneSections.at(198), 1)) << name;
    EXPECT_NE(layered.out.find("layer 30 (bStop): threshold 50 % (128), "), std::string::npos)
        << layered.out;
    EXPECT_NE(layered.out.find("layer 1 (Top): dark: threshold 50 % (128), "), std::string::npos)
        << layered.out;
    EXPECT_NE(layered.out.find("layer 21 (tPlace): light: threshold 50 % (128), inverted, "),
              std::string::npos)
        << layered.out;
  }
}

TEST(Layers, TheContourLayerInAListIsAUsageError) {
  TempFolder folder;
  folder.Write("logo.bmp", SampleLogo());
  const RunResult run = RunCommand(folder, {"--draw", "dark=Top,199", "logo.bmp"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  // On empty output both sides would be npos and this would hold; the search for "except 199"
  // below is what then fails.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_NE(run.err.find("except 199"), std::string::npos) << run.err;
  // The valid layer Top in the same list must not lead to a partial script.
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"logo.bmp"}));
}

}  // namespace
}  // namespace pixtrace::testing
