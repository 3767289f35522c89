/*
 * Works out, cell by cell and by plain search over sets, what each layer of a small picture should
 * draw, then runs the program on a FakePlatform and turns its script back into cells to compare.
 * PixelOf and Palette define the picture; Selected, Mirrored, Spread and Without build the
 * expected cells, while Sections and CellsOf recover the drawn ones. Cells are (column, row) pairs
 * with row 1 at the bottom. Further tests check the SVG preview, a PPM of the same colours, hints
 * and usage errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "cli/exit_status.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"
#include "support/script_raster.h"

namespace pixtrace {
namespace {

using testing::MakeBitmap;

// Free memory reported by the fake; it decides whether the whole picture is held or its lines are
// read in turn.
constexpr double kWholeImage = 1e9;
constexpr double kLineByLine = 1;

struct Outcome {
  int status;
  std::string script;
  std::string output;
  std::string diagnostics;
  bool written;
};

// Each call gets a fresh fake, so no file or text of an earlier conversion can leak into the
// outcome.
Outcome Convert(const std::string& bitmap, std::vector<std::string> options, double memory) {
  FakePlatform fake;
  fake.files["p.bmp"] = bitmap;
  fake.freeMemory = memory;
  options.push_back("p.bmp");
  const int status = RunCommandLine(fake, options);
  // This has to be asked before the return below: indexing `files` creates a missing entry, after
  // which the script would seem to have been written.
  const bool written = fake.files.count("p.scr") != 0;
  return {status, fake.files["p.scr"], fake.output, fake.diagnostics, written};
}

// --- the picture and the expected cells, worked out cell by cell ---

constexpr int kWidth = 37, kHeight = 23;
constexpr double kScale = 0.25;  // mm per cell, both ways unless a case says otherwise

// Entry i is the grey 17 x i, from black to white. Entries 5 and 12 become colours that break this
// order: blue has brightness 29 and is dark, although its neighbours 187 and 221 are light, so a
// test notices if the index is taken for the brightness.
std::vector<uint32_t> Palette() {
  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < 16; ++i) palette.push_back((i * 17) * 0x010101u);
  palette[5] = 0xFF0000;   // dark red
  palette[12] = 0x0000FF;  // dark blue
  return palette;
}

// Blocks of 5 columns by 4 rows give areas large enough to survive shrinking, and the last term
// adds a fine texture of 0 to 2. Column 7 in stored row 5 gives 1 x 3 + 1 x 7 + (49 + 5) % 3 = 10.
// Stored rows count from 0 at the bottom.
int PixelOf(int c, int storedRow) {
  return ((c / 5) * 3 + (storedRow / 4) * 7 + (c * c + storedRow) % 3) % 16;
}

std::string Picture() { return MakeBitmap({kWidth, kHeight, 4, PixelOf, Palette()}); }

// The weights add up to 1000, so a grey keeps its own value, and the 500 rounds to the nearest
// whole number: pure red gives (299 x 255 + 500) / 1000 = 76.
int Brightness(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

using Cells = std::set<std::pair<int, int>>;  // (column, row 1..height)

// The pixels of a selection: "dark", "light" (of 50 %), "belowT" and
// "notbelowT" (of the level T), or the index drawn.
Cells Selected(const std::string& selection) {
  Cells cells;
  for (int r = 1; r <= kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) {
      // Cells count rows from 1 as the script does, stored rows from 0.
      const int index = PixelOf(c, r - 1);
      // In whole numbers, half of 255 needs no rounding: 127 x 100 is below 12750 and dark, 128 x
      // 100 is above it and light. Entries 0 to 7 and 12 are the dark ones.
      const bool dark = Brightness(Palette()[static_cast<std::size_t>(index)]) * 100 < 255 * 50;
      bool on = false;
      const int y = Brightness(Palette()[static_cast<std::size_t>(index)]);
      if (selection == "dark") {
        on = dark;
      } else if (selection == "light") {
        on = !dark;
      } else if (selection.rfind("below", 0) == 0) {
        // For below100 this takes entries 0 to 5 and 12: entry 5 has brightness 76, entry 6
        // already 102.
        on = y < std::stoi(selection.substr(5));
      } else if (selection.rfind("notbelow", 0) == 0) {
        on = y >= std::stoi(selection.substr(8));
      } else {
        // What remains is read as a decimal index, so the option value $c stands in the tables as
        // 12.
        on = index == std::stoi(selection);
      }
      if (on) cells.insert({c, r});
    }
  }
  return cells;
}

// Only the columns turn over: 0 becomes 36, and the middle column 18 stays where it is.
Cells Mirrored(const Cells& in) {
  Cells out;
  for (const auto& [c, r] : in) out.insert({kWidth - 1 - c, r});
  return out;
}

// Grows the cells for a positive distance and shrinks them for a negative one. A grown cell needs
// one drawn cell within reach; a shrunk cell needs all within reach to be drawn. Distances run
// between cell centres in mm, so at 0.25 mm a cell a distance of 0.3 reaches the four direct
// neighbours but not the diagonal ones at 0.354. Growth stops at the picture's edge, since no cell
// outside it is looked at.
Cells Spread(const Cells& in, double distance, double sx, double sy) {
  // The small allowance keeps a cell that lies exactly at the distance, such as the next row at
  // 0.3 mm, from dropping out through rounding.
  const double reach = std::fabs(distance) * (1 + 1e-6);
  Cells out;
  for (int r = 1; r <= kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) {
      bool any = false, every = true;
      for (int dr = -kHeight; dr <= kHeight; ++dr)
        for (int dc = -kWidth; dc <= kWidth; ++dc) {
          if (std::hypot(dc * sx, dr * sy) > reach) continue;
          // Cells outside the picture are not in the set and count as undrawn, so shrinking also
          // eats in from the picture's edges.
          const bool drawn = in.count({c + dc, r + dr}) != 0;
          any = any || drawn;
          every = every && drawn;
        }
      if (distance >= 0 ? any : every) out.insert({c, r});
    }
  }
  return out;
}

Cells Without(Cells in, const Cells& cut) {
  for (const auto& cell : cut) in.erase(cell);
  return in;
}

// Keeps the drawn cells that lie on the picture's border or have an undrawn cell among their eight
// neighbours. A diagonal gap is enough, so the corner cell inside a step belongs to the contour
// too.
Cells ContourOf(const Cells& all) {
  Cells contour;
  for (const auto& [c, r] : all) {
    bool edge = c == 0 || c == kWidth - 1 || r == 1 || r == kHeight;
    for (int dr = -1; dr <= 1 && !edge; ++dr)
      for (int dc = -1; dc <= 1; ++dc)
        if (all.count({c + dc, r + dr}) == 0) edge = true;
    if (edge) contour.insert({c, r});
  }
  return contour;
}

// --- what the script drew ---

struct Drawn {
  // Kept as a list so that a layer with two sections, or sections in the wrong order, shows up in
  // the comparison.
  std::vector<int> order;            // the layers' sections in turn
  // A layer whose section holds no RECT has no entry here, so look with count before using at.
  std::map<int, std::string> rects;  // the RECT lines of each layer
  std::vector<std::string> circles;
};

Drawn Sections(const std::string& script) {
  Drawn drawn;
  int layer = 0;
  for (const std::string& line : testing::ScriptLines(script)) {
    int number = 0;
    // Layer 199 carries the contour circles and is no section of its own: its change of layer is
    // passed over and its circles are collected apart. RECT lines belong to the layer last
    // selected.
    if (std::sscanf(line.c_str(), "CHANGE LAYER %d", &number) == 1 && number != 199) {
      layer = number;
      drawn.order.push_back(number);
    } else if (line.rfind("RECT", 0) == 0) {
      drawn.rects[layer] += line + "\n";
    } else if (line.rfind("CIRCLE", 0) == 0) {
      drawn.circles.push_back(line);
    }
  }
  return drawn;
}

Cells CellsOf(const std::string& rects, double sx, double sy) {
  const auto covered = testing::RectCells(rects, sx, sy);
  Cells cells(covered.begin(), covered.end());
  // The set drops duplicates, so a smaller size than the list's means that two rectangles overlap,
  // which comparing cells alone would not reveal.
  EXPECT_EQ(cells.size(), covered.size()) << "a cell covered twice";
  return cells;
}

Cells CircleCells(const std::vector<std::string>& circles, double sx, double sy) {
  Cells cells;
  for (const std::string& line : circles) {
    double x = 0, y = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "CIRCLE (%lf %lf)", &x, &y), 2) << line;
    // Circles sit on cell centres, so dividing by the scale gives the cell, and rounding absorbs
    // the decimals cut off in the script: at 0.25 mm a centre of (0.5 0.25) is column 2, row 1.
    cells.insert({static_cast<int>(std::lround(x / sx)), static_cast<int>(std::lround(y / sy))});
  }
  return cells;
}

// The summary's "N cells in M RECT lines" of each layer.
std::map<int, std::pair<long, long>> SummaryCounts(const std::string& output) {
  std::map<int, std::pair<long, long>> counts;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    int layer = 0;
    if (std::sscanf(line.c_str(), "layer %d", &layer) != 1) continue;
    const std::size_t colon =
        line.find("): ") != std::string::npos ? line.find("): ") : line.find(": ");
    const std::size_t in_ = line.find(" cells in ");
    // Other lines about a layer, such as the one on its thinnest stroke, have no cell count and
    // are passed over.
    if (in_ == std::string::npos || colon == std::string::npos) continue;
    // The count of cells follows the last comma before " cells in ", whatever commas the
    // selection's description holds; the count of lines starts right after those 10 characters,
    // where stol stops at the first character that is no digit.
    const std::size_t start = line.rfind(", ", in_) + 2;
    counts[layer] = {std::stol(line.substr(start, in_ - start)), std::stol(line.substr(in_ + 10))};
  }
  return counts;
}

// --- the table ---

struct LayerExpected {
  int layer;
  std::string selection;  // as Selected takes it
  bool mirrored = false;
  // In mm; positive grows the cells, negative shrinks them, and 0 leaves them alone.
  double spreadMm = 0;
  int clippedBy = 0;  // the layer whose final cells are left out
};

// One command line and the cells it should lead to. The scales are given here rather than in
// `options`, because the expected spreading and the reading of the script need them as well.
struct Mapping {
  const char* name;
  std::vector<std::string> options;
  std::vector<LayerExpected> layers;  // in the order of their sections
  double scaleX = kScale, scaleY = kScale;
};
void PrintTo(const Mapping& m, std::ostream* os) { *os << m.name; }

std::map<int, Cells> ExpectedCells(const Mapping& m) {
  std::map<int, Cells> cells;
  for (const LayerExpected& layer : m.layers) {
    Cells c = Selected(layer.selection);
    if (layer.mirrored) c = Mirrored(c);
    if (layer.spreadMm != 0) c = Spread(c, layer.spreadMm, m.scaleX, m.scaleY);
    cells[layer.layer] = c;
  }
  // A second pass, because a layer is cut by the final, grown cells of another that may come later
  // in the list, as layer 21 before 29. The layers that cut are not cut themselves in the table,
  // so the order of this pass does not matter.
  for (const LayerExpected& layer : m.layers)
    if (layer.clippedBy != 0)
      cells[layer.layer] = Without(cells[layer.layer], cells[layer.clippedBy]);
  return cells;
}

class LayerMappings : public ::testing::TestWithParam<Mapping> {};

TEST_P(LayerMappings, EachLayerDrawsItsExpectedCells) {
  const Mapping& m = GetParam();
  const std::map<int, Cells> expected = ExpectedCells(m);
  // The contour goes around everything drawn, so it is worked out from the union of all layers and
  // not for each one.
  Cells all;
  for (const auto& [layer, cells] : expected) all.insert(cells.begin(), cells.end());
  char scale[64];
  std::snprintf(scale, sizeof scale, "%g,%g", m.scaleX, m.scaleY);
  for (double memory : {kWholeImage, kLineByLine}) {
    // Merging may change the rectangles but never the cells they cover, so both settings share one
    // expectation.
    for (bool merge : {false, true}) {
      SCOPED_TRACE(std::string(memory == kWholeImage ? "whole-image" : "line-by-line") +
                   (merge ? ", merged" : ""));
      std::vector<std::string> options = {"--scale", scale, "--unit", "mm"};
      options.insert(options.end(), m.options.begin(), m.options.end());
      if (merge) options.push_back("--merge");
      const Outcome out = Convert(Picture(), options, memory);
      ASSERT_EQ(out.status, kExitSuccess) << out.diagnostics;
      const Drawn drawn = Sections(out.script);
      std::vector<int> order;
      for (const LayerExpected& layer : m.layers) order.push_back(layer.layer);
      EXPECT_EQ(drawn.order, order) << "one section per layer, in the order given";
      const auto summary = SummaryCounts(out.output);
      for (const LayerExpected& layer : m.layers) {
        // An empty text stands for a layer without rectangles. The conditional yields a new
        // string, which the reference keeps alive to the end of the loop body.
        const std::string& rects =
            drawn.rects.count(layer.layer) ? drawn.rects.at(layer.layer) : "";
        EXPECT_EQ(CellsOf(rects, m.scaleX, m.scaleY), expected.at(layer.layer))
            << "layer " << layer.layer;
        // Has to stop the test here, because the lookups below would throw for a missing layer.
        ASSERT_EQ(summary.count(layer.layer), 1u) << out.output;
        EXPECT_EQ(summary.at(layer.layer).first, static_cast<long>(expected.at(layer.layer).size()))
            << "the summary's cells of layer " << layer.layer;
        // Only the script can tell this number: it depends on merging, unlike the count of cells.
        EXPECT_EQ(summary.at(layer.layer).second, testing::RectLineCount(rects))
            << "the summary's RECT lines of layer " << layer.layer;
      }
      // Circles are drawn in whole-image mode only; line by line the script must have none.
      if (memory == kWholeImage) {
        EXPECT_EQ(CircleCells(drawn.circles, m.scaleX, m.scaleY), ContourOf(all))
            << "the contour of everything drawn";
      } else {
        EXPECT_TRUE(drawn.circles.empty());
      }
    }
  }
}

// Layers are listed in the order of the options, bottom ones mirrored unless --no-mirror is given.
// Layers 21 and 22 lose what lies under 29 and 30, the stop layer of their own side, unless
// --keep-silk is given. At 0.25 mm a cell, 0.5 mm reaches two cells straight and one diagonally;
// 10mil is 0.254 mm and reaches the direct neighbours only. In CellsNotSquare, 0.45 mm reaches two
// columns (0.4) but one row (0.3), and the diagonal neighbour at 0.36.
INSTANTIATE_TEST_SUITE_P(
    Table, LayerMappings,
    ::testing::Values(
        Mapping{"OneSelectionOnTwoLayers",
                {"--layer", "tPlace,Top", "--value", "3"},
                {{21, "3"}, {1, "3"}}},
        Mapping{"DarkAndLight",
                {"--draw", "dark=Top,tStop", "--draw", "light=tPlace", "--keep-silk"},
                {{1, "dark"}, {29, "dark"}, {21, "light"}}},
        Mapping{"DarkAndLightOfTheThreshold",
                {"--threshold", "100", "--draw", "dark=Top", "--draw", "light=tDocu"},
                {{1, "below100"}, {51, "notbelow100"}}},
        Mapping{"ExposedCopper",
                {"--draw", "dark=Top,tStop", "--grow", "tStop=0.5mm"},
                {{1, "dark"}, {29, "dark", false, 0.5}}},
        Mapping{"SilkOffTheOpenings",
                {"--draw", "light=tPlace", "--draw", "dark=tStop", "--grow", "tStop=0.3mm"},
                {{21, "light", false, 0, 29}, {29, "dark", false, 0.3}}},
        Mapping{"SilkKept",
                {"--draw", "light=tPlace", "--draw", "dark=tStop", "--grow", "tStop=0.3mm",
                 "--keep-silk"},
                {{21, "light"}, {29, "dark", false, 0.3}}},
        Mapping{"BottomMirrored", {"--layer", "bPlace", "--value", "0"}, {{22, "0", true}}},
        Mapping{"BottomShrunkGrownAndClipped",
                {"--draw", "dark=Bottom,bStop", "--grow", "Bottom=-0.25mm", "--grow", "bStop=10mil",
                 "--draw", "#ff0000=bPlace"},
                {{16, "dark", true, -0.25}, {30, "dark", true, 0.254}, {22, "5", true, 0, 30}}},
        Mapping{"TopAndBottomTogether",
                {"--draw", "dark=Top,Bottom", "--draw", "5=tPlace,bPlace"},
                {{1, "dark"}, {16, "dark", true}, {21, "5"}, {22, "5", true}}},
        Mapping{"NotMirrored",
                {"--layer", "16,22", "--value", "3", "--no-mirror"},
                {{16, "3"}, {22, "3"}}},
        Mapping{"UserLayers", {"--layer", "100,250", "--value", "1"}, {{100, "1"}, {250, "1"}}},
        Mapping{"CellsNotSquare",
                {"--draw", "dark=Top", "--grow", "Top=0.45mm", "--draw", "light=tDocu", "--grow",
                 "tDocu=-0.3mm"},
                {{1, "dark", false, 0.45}, {51, "light", false, -0.3}},
                0.2,
                0.3},
        Mapping{"ValueForms",
                {"--draw", "$c=Top", "--draw", "black=tPlace", "--draw", "white=tDocu", "--draw",
                 "#FF0000=Route2"},
                {{1, "12"}, {21, "0"}, {51, "15"}, {2, "5"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The rectangle groups of an SVG preview in order, each as the cells
// (column, row) its subpaths cover, and its fill.
struct PreviewGroup {
  std::string fill;
  Cells cells;
};
std::vector<PreviewGroup> PreviewGroups(const std::string& svg, double sx, double sy) {
  std::vector<PreviewGroup> groups;
  const std::string open = "<g class=\"rects\" fill=\"";
  for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    PreviewGroup group;
    const std::size_t fill = at + open.size();
    group.fill = svg.substr(fill, svg.find('"', fill) - fill);
    const std::size_t end = svg.find("</g>", at);
    double startX = 0, startY = 0;
    // The end of the group bounds the search, so paths of later groups are not counted in this
    // one.
    for (std::size_t d = svg.find("d=\"", at); d < end; d = svg.find("d=\"", d + 1)) {
      const char* p = svg.c_str() + d + 3;
      // One path holds many rectangles, each a subpath that starts with M or m and closes with z.
      while (*p != '"') {
        const char command = *p++;
        double x = 0, y = 0, w = 0, h = 0, back = 0;
        int used = 0;
        // The %n stores how far the text was read and is not counted in the result, hence 5 for
        // six arguments. Leaving on a mismatch also keeps the loop from standing still, as `p`
        // would not move on.
        if (std::sscanf(p, "%lf%lfh%lfv%lfh%lfz%n", &x, &y, &w, &h, &back, &used) != 5) {
          ADD_FAILURE() << "not a rectangle's subpath: " << p;
          return groups;
        }
        p += used;
        // After z the current point is back at the subpath's start, so a relative m counts from
        // the previous rectangle's start and not from its last corner.
        startX = command == 'M' ? x : startX + x;
        startY = command == 'M' ? y : startY + y;
        // SVG's y points down: the script's rows run from -(y + h) to -y.
        const int first = static_cast<int>(std::lround(startX / sx + 0.5));
        // Edges lie half a cell from the centres. At 0.25 mm, x = 0.375 with a width of 0.5 covers
        // 1.5 to 3.5 cells, which are columns 2 and 3.
        const int last = static_cast<int>(std::lround((startX + w) / sx - 0.5));
        // Turning the sign makes the path's start the upper edge: y = -0.625 with a height of 0.25
        // spans 2.5 down to 1.5 cells, which is row 2 alone.
        const int top = static_cast<int>(std::lround(-startY / sy - 0.5));
        const int bottom = static_cast<int>(std::lround(-(startY + h) / sy + 0.5));
        for (int r = bottom; r <= top; ++r)
          for (int c = first; c <= last; ++c) group.cells.insert({c, r});
      }
    }
    groups.push_back(group);
  }
  return groups;
}

// The preview draws each layer's RECTs as its own group: the same cells,
// the stop layers hatched.
TEST(Layers, ThePreviewOfEachLayerIsItsRects) {
  FakePlatform fake;
  fake.files["p.bmp"] = Picture();
  fake.freeMemory = kWholeImage;
  ASSERT_EQ(RunCommandLine(fake, {"-q", "--scale", "0.25", "--unit", "mm", "--draw",
                                  "dark=Top,bStop", "--grow", "bStop=0.3mm", "--draw",
                                  "light=tPlace,tStop", "--preview", "p.svg", "p.bmp"}),
            kExitSuccess)
      << fake.diagnostics;
  const Drawn drawn = Sections(fake.files["p.scr"]);
  const std::vector<PreviewGroup> groups = PreviewGroups(fake.files["p.svg"], kScale, kScale);
  // A layer without rectangles (tPlace here, all of it under tStop) has no group.
  std::vector<int> shown;
  for (int layer : drawn.order)
    if (drawn.rects.count(layer) != 0) shown.push_back(layer);
  EXPECT_EQ(shown, (std::vector<int>{1, 30, 29}));
  // The loop below pairs groups and layers by position, so unequal counts have to end the test
  // first.
  ASSERT_EQ(groups.size(), shown.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const int layer = shown[i];
    EXPECT_EQ(groups[i].cells, CellsOf(drawn.rects.at(layer), kScale, kScale)) << layer;
    const bool stop = layer == 29 || layer == 30;
    // Comparing the two truth values checks both directions: stop layers are hatched and no other
    // layer is.
    EXPECT_EQ(groups[i].fill.rfind("url(#hatch", 0) == 0, stop) << layer << " " << groups[i].fill;
  }
}

// A layer's name is its number, in any case.
TEST(Layers, ANameWritesTheScriptOfItsNumber) {
  for (double memory : {kWholeImage, kLineByLine}) {
    const Outcome byNumber = Convert(Picture(), {"-q", "--layer", "21", "--value", "2"}, memory);
    ASSERT_EQ(byNumber.status, kExitSuccess) << byNumber.diagnostics;
    // The first two spellings differ only in case, and all must give the script of number 21 byte
    // for byte.
    for (const char* name : {"tPlace", "TPLACE", "tplace"}) {
      const Outcome byName = Convert(Picture(), {"-q", "--layer", name, "--value", "2"}, memory);
      ASSERT_EQ(byName.status, kExitSuccess) << byName.diagnostics;
      EXPECT_EQ(byName.script, byNumber.script) << name;
    }
  }
}

// The road of several layers writes the one-layer script itself when it
// has nothing more to do: a grow of 0 changes no cell.
TEST(Layers, OneLayerByTheLayersRoadIsTheScriptOfToday) {
  for (double memory : {kWholeImage, kLineByLine}) {
    // With -q already given, --quiet changes nothing; it fills the place of --merge for the run
    // without merging.
    for (const char* merge : {"--quiet", "--merge"}) {
      const Outcome today = Convert(Picture(), {"-q", merge, "--layer", "tStop"}, memory);
      const Outcome layered =
          Convert(Picture(), {"-q", merge, "--layer", "tStop", "--grow", "tStop=0mm"}, memory);
      ASSERT_EQ(layered.status, kExitSuccess) << layered.diagnostics;
      EXPECT_EQ(layered.script, today.script);
    }
  }
}

// A bottom layer is mirrored unless --no-mirror asks for the dialog's
// script, which is the one of today.
TEST(Layers, ABottomLayerAloneIsMirroredUnlessAskedNot) {
  // At scale 1 the script's coordinates are cell numbers. Layer 1 lies on the top and is not
  // mirrored, so it gives the reference for both runs of layer 16.
  const Outcome top = Convert(Picture(), {"-q", "--scale", "1", "--layer", "1"}, kWholeImage);
  const Outcome plain =
      Convert(Picture(), {"-q", "--scale", "1", "--layer", "16", "--no-mirror"}, kWholeImage);
  const Outcome mirrored = Convert(Picture(), {"-q", "--scale", "1", "--layer", "16"}, kWholeImage);
  const auto cells = [](const std::string& s) {
    const auto c = testing::RectCells(s, 1, 1);
    return Cells(c.begin(), c.end());
  };
  EXPECT_EQ(cells(plain.script), cells(top.script));
  EXPECT_EQ(cells(mirrored.script), Mirrored(cells(top.script)));
}

// Line by line each layer reads the picture once more: from a pipe too,
// whose bytes are held for the passes after the first (the memory holds
// the file, not the whole picture's grid).
TEST(Layers, APipedPictureGivesEveryLayerItsPass) {
  // The file itself is small: 600 pixels at 1 bit take 76 bytes a row with padding, about 46000
  // bytes in all, which fits easily where the grid does not.
  constexpr double kRoomForTheFile = 600000;  // a grid of 600 x 600 takes 1.5 MB
  const std::string picture =
      MakeBitmap({600, 600, 1, [](int c, int r) { return (c / 7 + r / 11) % 3 == 0; }});
  const std::vector<std::string> options = {
      "-q", "--draw", "dark=Top,bStop", "--grow", "bStop=0.5mm", "--scale", "0.25", "--unit", "mm"};
  const Outcome fromFile = Convert(picture, options, kRoomForTheFile);
  ASSERT_EQ(fromFile.status, kExitSuccess) << fromFile.diagnostics;
  FakePlatform fake;
  fake.pipes[kStandardInputPath] = picture;
  fake.freeMemory = kRoomForTheFile;
  std::vector<std::string> piped = options;
  // Standard input has no name to derive the script's from, so -o supplies the one that the other
  // run gets from p.bmp.
  piped.insert(piped.end(), {"-o", "p.scr", "-"});
  ASSERT_EQ(RunCommandLine(fake, piped), kExitSuccess) << fake.diagnostics;
  EXPECT_EQ(fake.files["p.scr"], fromFile.script);
  // The absence of circles proves that the memory limit worked; in whole-image mode the comparison
  // above would say nothing about repeated passes.
  EXPECT_EQ(fromFile.script.find("CIRCLE"), std::string::npos) << "line by line";
}

// The picture of Picture() as a raw PPM: the same colours, no colour table.
std::string PictureAsPpm() {
  std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  // A PPM stores its top row first and a BMP its bottom row, so the rows run backwards here to
  // show the same picture.
  for (int r = kHeight - 1; r >= 0; --r) {
    for (int c = 0; c < kWidth; ++c) {
      const uint32_t rgb = Palette()[static_cast<std::size_t>(PixelOf(c, r))];
      // Each pixel is three bytes in the order red, green, blue.
      for (int shift : {16, 8, 0}) ppm += static_cast<char>((rgb >> shift) & 0xFF);
    }
  }
  return ppm;
}

// The summary's lines of the layers.
std::string LayerLines(const std::string& output) {
  std::istringstream lines(output);
  std::string line, layers;
  while (std::getline(lines, line))
    if (line.rfind("layer ", 0) == 0) layers += line + "\n";
  return layers;
}

struct PictureCase {
  const char* name;
  std::vector<std::string> options;
  std::string firstLayerLine;  // the start of the summary's first layer line
  bool sameWords = true;       // a colour of the table is named by its index
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class LayersOfAnyPicture : public ::testing::TestWithParam<PictureCase> {};

// A picture without a colour table draws by layers as the BMP of the same
// colours does: dark and light by the threshold, a colour its exact pixels,
// the layers of --layer by the run's selection, named as the run names it.
TEST_P(LayersOfAnyPicture, DrawLikeTheBitmapOfTheSameColours) {
  const PictureCase& c = GetParam();
  for (double memory : {kWholeImage, kLineByLine}) {
    // As the options hold no -q here, the --quiet run is the silent one and the --merge run the
    // one with a summary.
    for (const char* merge : {"--quiet", "--merge"}) {
      std::vector<std::string> options = {merge, "--scale", "0.25", "--unit", "mm"};
      options.insert(options.end(), c.options.begin(), c.options.end());
      const Outcome bitmap = Convert(Picture(), options, memory);
      const Outcome ppm = Convert(PictureAsPpm(), options, memory);
      ASSERT_EQ(bitmap.status, kExitSuccess) << bitmap.diagnostics;
      ASSERT_EQ(ppm.status, kExitSuccess) << ppm.diagnostics;
      EXPECT_EQ(ppm.script, bitmap.script);
      if (c.sameWords) {
        EXPECT_EQ(LayerLines(ppm.output), LayerLines(bitmap.output));
      }
      // The quiet run prints no layer lines, so the comparison above holds there with two empty
      // texts; the wording can only be checked in the other run.
      if (std::string(merge) == "--merge") {
        EXPECT_EQ(LayerLines(ppm.output).rfind(c.firstLayerLine, 0), 0u) << ppm.output;
      }
    }
  }
}

// ExactColours works because black, #ff0000 and #0000ff each occur once in the palette, at 0, 5
// and 12, so a colour and its index pick the same pixels. The words differ there, since the
// bitmap's summary names the index and the PPM's the colour. The other cases select by brightness,
// which reads the same for both pictures.
INSTANTIATE_TEST_SUITE_P(
    Table, LayersOfAnyPicture,
    ::testing::Values(
        PictureCase{"DarkAndLight",
                    {"--draw", "dark=Top,tStop", "--draw", "light=bPlace", "--grow", "tStop=0.3mm"},
                    "layer 1 (Top): dark: threshold 50 % (128),"},
        PictureCase{"ExactColours",
                    {"--draw", "#ff0000=Top", "--draw", "black=tPlace", "--draw", "#0000ff=Bottom"},
                    "layer 1 (Top): colour #ff0000,",
                    false},
        PictureCase{"LayerListBesideADraw",
                    {"--layer", "21,1", "--draw", "light=29"},
                    "layer 21 (tPlace): threshold 50 % (128),"},
        PictureCase{
            "LayerListAlone", {"--layer", "21,1"}, "layer 21 (tPlace): threshold 50 % (128),"},
        PictureCase{"ByTheRunsThreshold",
                    {"--threshold", "40", "--layer", "Top,bStop", "--draw", "dark=tPlace"},
                    "layer 1 (Top): threshold 40 (40),"}),
    [](const auto& info) { return std::string(info.param.name); });

// A palette index names nothing in a picture without a colour table.
TEST(Layers, AnIndexOnAPictureWithoutColourTableIsAUsageError) {
  const Outcome out = Convert(PictureAsPpm(), {"--draw", "5=Top"}, kWholeImage);
  EXPECT_EQ(out.status, kExitUsage);
  EXPECT_FALSE(out.written);
  // The first newline being the last character means exactly one line. For an empty text both
  // sides are npos, so it is the search for the message below that rules this out.
  EXPECT_EQ(out.diagnostics.find('\n'), out.diagnostics.size() - 1) << out.diagnostics;
  EXPECT_NE(out.diagnostics.find("--draw 5 names a colour table entry, and the picture has no "
                                 "colour table"),
            std::string::npos)
      << out.diagnostics;
}

// Each layer's hints: a copper layer drawn, and a layer its selection left
// empty, named with its selection (not the run's value).
TEST(Layers, HintsNameEachLayer) {
  // The left half is black and the right half red, both dark enough for the default threshold, so
  // layers 21 and 1 draw everything. Index 0 is in the table but not in the picture, which leaves
  // layer 16 empty.
  const std::string two = MakeBitmap(
      {8, 4, 4, [](int c, int) { return c < 4 ? 1 : 2; }, {0xFFFFFF, 0x000000, 0xFF0000}});
  const Outcome out = Convert(
      two, {"--scale", "1", "--unit", "mm", "--layer", "21,1", "--draw", "0=Bottom"}, kWholeImage);
  // A layer left empty is only a hint as long as others draw something, so the run succeeds.
  ASSERT_EQ(out.status, kExitSuccess) << out.diagnostics;
  std::string hints;
  std::istringstream lines(out.diagnostics);
  for (std::string line; std::getline(lines, line);)
    if (line.find(": hint: ") != std::string::npos) hints += line + "\n";
  // No pixel has index 0, the white of the table.
  EXPECT_EQ(hints,
            "pixtrace: p.bmp: hint: layer 1 is a copper layer: the design-rule check will flag "
            "every rectangle\n"
            "pixtrace: p.bmp: hint: layer 16 is a copper layer: the design-rule check will flag "
            "every rectangle\n"
            "pixtrace: p.bmp: hint: layer 16 (Bottom) draws nothing: no pixel of the picture is "
            "taken by value $0 (0)\n");
}

// The share each layer covers is of the drawing's box, the box of all the
// layers that "drawing size" gives: two squares side by side, half each.
TEST(Layers, EachLayerCoversItsShareOfTheDrawing) {
  const std::string two = MakeBitmap(
      {8, 4, 4, [](int c, int) { return c < 4 ? 1 : 2; }, {0xFFFFFF, 0x000000, 0xFF0000}});
  const Outcome out = Convert(
      two, {"--scale", "1", "--unit", "mm", "--draw", "black=tPlace", "--draw", "#ff0000=Top"},
      kWholeImage);
  ASSERT_EQ(out.status, kExitSuccess) << out.diagnostics;
  // Each square is 4 x 4 = 16 of the box's 32 cells, hence 50.0 %. Measured against its own box,
  // each layer would show 100 %.
  EXPECT_NE(out.output.find("drawing size: 8.000 x 4.000 mm"), std::string::npos) << out.output;
  EXPECT_NE(out.output.find("layer 21: thinnest stroke 4.000 mm, narrowest gap none, 50.0 % of "
                            "the drawing covered\n"),
            std::string::npos)
      << out.output;
  EXPECT_NE(out.output.find("layer 1: thinnest stroke 4.000 mm, narrowest gap none, 50.0 % of the "
                            "drawing covered\n"),
            std::string::npos)
      << out.output;
}

// `message` is only a part of the line expected, enough to tell which rule refused the options.
struct UsageCase {
  const char* name;
  std::vector<std::string> options;
  std::string message;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class LayerUsageErrors : public ::testing::TestWithParam<UsageCase> {};

// Exit status 2, one line on standard error, nothing written.
TEST_P(LayerUsageErrors, OneLineAndNothingWritten) {
  const UsageCase& c = GetParam();
  const Outcome out = Convert(Picture(), c.options, kWholeImage);
  EXPECT_EQ(out.status, kExitUsage);
  EXPECT_EQ(out.output, "");
  EXPECT_FALSE(out.written);
  EXPECT_EQ(out.diagnostics.find('\n'), out.diagnostics.size() - 1) << out.diagnostics;
  EXPECT_NE(out.diagnostics.find(c.message), std::string::npos) << out.diagnostics;
}

// Indexes are hexadecimal: 10 means 16, one past the last of 16 entries, and can only be refused
// with the picture's table at hand, while 100 means 256, beyond any table of 8 bits. Layers are
// compared by number, so 21 with tPlace, or Top with top, counts as given twice. Layer 199 is kept
// for the contour and refused in all three options that take a layer.
INSTANTIATE_TEST_SUITE_P(
    Table, LayerUsageErrors,
    ::testing::Values(
        UsageCase{"UnknownName", {"--layer", "tSilk"}, "a layer name of the layout editor"},
        UsageCase{"UnknownNameInAList", {"--layer", "Top,tSilk"}, "not 'Top,tSilk'"},
        UsageCase{"UnknownNameInADraw", {"--draw", "dark=tSilk"}, "not 'dark=tSilk'"},
        UsageCase{"ContourLayerInAList", {"--layer", "21,199"}, "except 199"},
        UsageCase{"ContourLayerInADraw", {"--draw", "1=199"}, "except 199"},
        UsageCase{"ContourLayerGrown", {"--grow", "199=1mm"}, "except 199"},
        UsageCase{"SameLayerTwiceInAList", {"--layer", "21,tPlace"}, "21 (tPlace) is given twice"},
        UsageCase{"SameLayerInTwoDraws",
                  {"--draw", "dark=Top", "--draw", "light=top"},
                  "1 (Top) is given twice"},
        UsageCase{"SameLayerInLayerAndDraw",
                  {"--layer", "tStop", "--draw", "1=tStop"},
                  "29 (tStop) is given twice"},
        UsageCase{"SelectionUnreadable", {"--draw", "darkish=Top"}, "not 'darkish=Top'"},
        UsageCase{"SelectionOutOfRange", {"--draw", "100=Top"}, "not '100=Top'"},
        UsageCase{"SelectionWithoutLayers", {"--draw", "dark"}, "not 'dark'"},
        UsageCase{"IndexBeyondTheColourTable",
                  {"--draw", "10=Top"},
                  "--draw 10 is not in the picture's colour table of 16 entries ($0..$F)"},
        UsageCase{"GrowOfALayerNotDrawn",
                  {"--layer", "Top", "--grow", "tStop=0.1mm"},
                  "--grow names layer 29 (tStop), which the run does not draw"},
        UsageCase{
            "GrowWithoutAUnit", {"--layer", "tStop", "--grow", "tStop=0.05"}, "not 'tStop=0.05'"},
        UsageCase{"GrowTwice",
                  {"--layer", "tStop", "--grow", "tStop=1mm", "--grow", "29=2mm"},
                  "--grow is given twice for layer 29 (tStop)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixtrace
