#include "preview/drawn_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "os/platform-fake.h"
#include "preview/preview.h"
#include "preview/script_fault.h"

namespace pixtrace {
namespace {

// A picture of 140 x 4 cells of 1 mil, cell (x, y) centred at (x, y), as the
// conversion's grid gives it: a cell to spare on each side.
constexpr int32_t kWidth = 140, kHeight = 4;
CellGrid Grid() { return {-1.5, kHeight + 0.5, 1, 1, kWidth + 2, kHeight + 2}; }

std::string Rect(double x1, double y1, double x2, double y2) {
  char line[96];
  std::snprintf(line, sizeof line, "RECT (%13.6f %13.6f) (%13.6f  %13.6f);\r\n", x1, y1, x2, y2);
  return line;
}
std::string Circle(double x, double y, double radius) {
  char line[96];
  std::snprintf(line, sizeof line, "CIRCLE (%13.6f %13.6f) (%13.6f %13.6f);\r\n", x, y, x,
                y + radius);
  return line;
}

const std::string kHead = "Grid Mil ;\r\nGrid      1.000000 ON;\r\nCHANGE LAYER  16 ;\r\n";
const std::string kContour = "LAYER 199 Contour;\r\nDISPLAY NONE 199;\r\nCHANGE WIDTH 0;\r\n";

// Scripts as the conversion writes them and a few it does not: shapes off
// the cells, rings, layers whose inks lie over each other.
struct Case {
  const char* name;
  std::string script;
};
std::vector<Case> Cases() {
  return {
      {"rectangles and their contour", kHead + Rect(-0.5, 0.5, 1.5, 1.5) +
                                           Rect(2.5, 0.5, 3.5, 2.5) + Rect(0.5, 2.5, 5.5, 3.5) +
                                           kContour + Circle(0, 1, 0.5) + Circle(3, 2, 0.5) +
                                           Circle(5, 3, 0.5) + "WINDOW FIT;\r\n"},
      {"one cell", kHead + Rect(1.5, 1.5, 2.5, 2.5) + kContour + Circle(2, 2, 0.5)},
      {"shapes off the cells", kHead + Rect(-0.5, -0.5, 0.5, 0.5) + Rect(1.2, 0.7, 3.9, 2.2) +
                                   Rect(4.5, 2.5, 5.5, 3.5) + "CHANGE WIDTH 0.4;\r\n" +
                                   "CIRCLE (2 1.5) (3.2 1.5);\r\n" + "CIRCLE 0 (4 1) (4 2.3);\r\n"},
      {"layers over each other", kHead + Rect(-0.5, -0.5, 5.5, 3.5) + "LAYER 1;\r\n" +
                                     Rect(0.5, 0.5, 3.5, 2.5) + "LAYER 21;\r\n" +
                                     Rect(2.5, -0.5, 4.5, 3.5) + "LAYER 16;\r\n" +
                                     Rect(3.5, 1.5, 5.5, 2.5)},
      {"rows wider than a word", kHead + Rect(-0.5, 0.5, 70.5, 1.5) + Rect(2.5, 1.5, 139.5, 2.5) +
                                     kContour + Circle(0, 1, 0.5) + Circle(63, 2, 0.5) +
                                     Circle(64, 2, 0.5) + Circle(139, 2, 0.5)},
      {"more inks than two bits tell",
       kHead + Rect(-0.5, -0.5, 99.5, 3.5) + "LAYER 1;\r\n" + Rect(0.5, 0.5, 80.5, 2.5) +
           "LAYER 2;\r\n" + Rect(10.5, -0.5, 70.5, 3.5) + "LAYER 21;\r\n" +
           Rect(20.5, 1.5, 60.5, 2.5) + "LAYER 29;\r\n" + Rect(30.5, 0.5, 65.5, 1.5) + kContour +
           Circle(40, 1, 0.5) + Circle(90, 2, 0.5)},
      {"lines without CR and no last line end", "Grid Mil ;\nCHANGE LAYER 16;\n" +
                                                    std::string("RECT (0.5 0.5) (2.5 3.5);\n") +
                                                    "RECT (3.5 0.5) (4.5 1.5);"},
  };
}

// Echoes `script` into `drawn` in pieces of `piece` bytes.
void Draw(DrawnScript& drawn, const std::string& script, std::size_t piece) {
  drawn.GridFrom(Grid);
  for (std::size_t at = 0; at < script.size(); at += piece)
    drawn.Echo(script.data() + at, std::min(piece, script.size() - at));
  drawn.Finish();
}

// The echo in pieces of any size is read as the file is, by the readers'
// threads (given blocks of any size: lines across their ends are read
// whole, the others ahead) or by the writer's own: the same tally and
// extent.
TEST(DrawnScript, ReadsTheEchoAsTheFileIsRead) {
  for (const Case& c : Cases()) {
    FakePlatform fake;
    fake.files["T.SCR"] = c.script;
    ErrorNumber error{};
    PictureBounds bounds;
    const ScriptTally read = ReadScript(*fake.OpenInput("T.SCR", error), bounds);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, c.script.size()}) {
      for (const auto& [readers, block] :
           {std::pair{true, DrawnScript::kBlockBytes}, std::pair{true, std::size_t{1}},
            std::pair{true, std::size_t{100}}, std::pair{false, DrawnScript::kBlockBytes}}) {
        DrawnScript drawn(kPreviewMemoryBudget, kDefaultLongestSide, readers, block);
        Draw(drawn, c.script, piece);
        ASSERT_TRUE(drawn.Read()) << c.name;
        const ScriptTally tally = drawn.Tally();
        EXPECT_EQ(tally.lines, read.lines) << c.name;
        EXPECT_EQ(tally.commands, read.commands) << c.name;
        EXPECT_EQ(tally.skipped, read.skipped) << c.name;
        EXPECT_EQ(drawn.Bounds().Left(), bounds.Left()) << c.name;
        EXPECT_EQ(drawn.Bounds().Top(), bounds.Top()) << c.name;
        EXPECT_EQ(drawn.Bounds().Width(), bounds.Width()) << c.name;
        EXPECT_EQ(drawn.Bounds().Pitch(), bounds.Pitch()) << c.name;
        EXPECT_EQ(drawn.Bounds().Rects(), bounds.Rects()) << c.name;
        EXPECT_EQ(drawn.Bounds().Circles(), bounds.Circles()) << c.name;
      }
    }
  }
}

// The cells drawn, row by row as a PNG holds them, after "usable" or
// "none" (no planes) or "unusable".
std::string CellRows(const DrawnScript& drawn) {
  const CellPlanes* planes = drawn.Planes();
  if (planes == nullptr) return "none";
  if (!planes->Usable()) return "unusable";
  const CellGrid& grid = planes->Grid();
  const std::vector<Rgb> inks = InksOf(drawn.Bounds().Layers());
  std::string rows = "usable";
  std::vector<uint8_t> row(static_cast<std::size_t>(grid.width), 0);
  for (int32_t y = 0; y < grid.height; ++y) {
    planes->PackedRow(inks, {}, y, grid.width, row.data());
    rows.append(row.begin(), row.end());
  }
  return rows;
}

// Cells readings that draw apart, each its share of the blocks on planes
// of its own, add up to the cells one reading draws: whatever the blocks'
// size, with the unit changed before and after the first shape, shapes in
// blocks of both readings on inks that together are beyond the budget,
// a wire, a line refused late, and without threads.
TEST(DrawnScript, CellsDrawnApartAreTheCellsDrawnTogether) {
  std::vector<Case> cases = Cases();
  std::string many = kHead;
  for (int k = 0; k < 60; ++k) many += Rect(k * 2 - 0.5, k % 4 - 0.5, k * 2 + 0.5, k % 4 + 0.5);
  cases.push_back({"many shapes", many + kContour + Circle(7, 1, 0.5) + Circle(9, 2, 0.5)});
  cases.push_back({"units changed", "Grid Inch ;\r\nGRID MM;\r\nCHANGE LAYER 16;\r\n" +
                                        Rect(0.0127, 0.0127, 0.0381, 0.0381) + "Grid Mil ;\r\n" +
                                        many.substr(kHead.size())});
  cases.push_back({"a wire late", many + "WIRE 0 (0 0) (3 2);\r\n" + many.substr(kHead.size())});
  cases.push_back({"a line refused late", many + "RECT (1 1);\r\n"});
  cases.push_back({"inks beyond the budget", many + "LAYER 1;\r\n" + many.substr(kHead.size())});
  const int64_t onePlane = PlaneBytes(Grid(), 1);
  for (const Case& c : cases) {
    for (int64_t budget : {kPreviewMemoryBudget, onePlane}) {
      DrawnScript together(budget, kDefaultLongestSide, true, 100);
      Draw(together, c.script, 37);
      const std::string cells = CellRows(together);
      for (std::size_t block : {std::size_t{1}, std::size_t{100}, DrawnScript::kBlockBytes}) {
        for (int readings : {2, 3}) {
          for (bool readers : {true, false}) {
            DrawnScript apart(budget, kDefaultLongestSide, readers, block, readings);
            apart.DrawCellsApart();
            Draw(apart, c.script, 37);
            EXPECT_EQ(apart.Read(), together.Read()) << c.name;
            EXPECT_EQ(CellRows(apart), cells)
                << c.name << ", budget " << budget << ", block " << block << ", " << readings;
          }
        }
      }
    }
  }
  // Each reading draws the first shape (layer 16), then its block's, on
  // layer 1 or 21: each set of planes within a budget of two inks alone,
  // not both together.
  std::string first = kHead + Rect(-0.5, -0.5, 0.5, 0.5) + "LAYER 1;\r\n", second = "LAYER 21;\r\n";
  for (int k = 0; k < 30; ++k) {
    first += Rect(k * 2 - 0.5, k % 4 - 0.5, k * 2 + 0.5, k % 4 + 0.5);
    second += Rect(k * 2 + 0.5, k % 4 - 0.5, k * 2 + 1.5, k % 4 + 0.5);
  }
  const std::size_t piece = first.size() + 4;  // the first block ends inside LAYER 21
  const int64_t twoPlanes = PlaneBytes(Grid(), 2);
  for (int64_t budget : {kPreviewMemoryBudget, twoPlanes}) {
    DrawnScript together(budget, kDefaultLongestSide);
    Draw(together, first + second, piece);
    DrawnScript apart(budget, kDefaultLongestSide, true, piece, 2);
    apart.DrawCellsApart();
    Draw(apart, first + second, piece);
    EXPECT_EQ(CellRows(apart), CellRows(together)) << budget;
    EXPECT_EQ(CellRows(apart).substr(0, 6), budget == twoPlanes ? "unusab" : "usable");
  }
}

// A line the reader refuses leaves the drawing unread, and nothing is
// thrown into the writer.
TEST(DrawnScript, ALineTheReaderRefusesLeavesItUnread) {
  for (const std::string& script : {kHead + "RECT (1 1);\r\n", kHead + "FROB 'open;\r\n",
                                    kHead + std::string(70000, 'A') + "\r\n"}) {
    DrawnScript drawn(kPreviewMemoryBudget, kDefaultLongestSide);
    Draw(drawn, script, 5);
    EXPECT_FALSE(drawn.Read());
  }
}

struct Drawing {
  int status;
  std::string png, out, err;
  int reads;
};

// The PNG preview of `script`: read from its file, or from the drawing of
// its echo (the file is then there only when `onDisk`).
Drawing Preview(const std::string& script, bool echoed, bool onDisk, int32_t longestSide = 8192,
                bool readers = true, std::size_t block = DrawnScript::kBlockBytes) {
  FakePlatform fake;
  if (onDisk) fake.files["T.SCR"] = script;
  int reads = 0;
  fake.onOpenInput = [&](const std::string&) { ++reads; };
  DrawnScript drawn(kPreviewMemoryBudget, kDefaultLongestSide, readers, block);
  Draw(drawn, script, 4096);
  PreviewRequest request;
  request.scriptPath = "T.SCR";
  request.previewPath = "t.png";
  request.longestSide = longestSide;
  if (echoed) request.drawn = &drawn;
  const int status = WritePreview(fake, request);
  return {status, fake.files["t.png"], fake.output, fake.diagnostics, reads};
}

// Drawn from the cells, with the readers' threads or without, a PNG is
// byte for byte the one the script's reading draws, and the script is not
// read at all.
TEST(DrawnScript, APngFromTheCellsIsThatOfTheScript) {
  for (const Case& c : Cases()) {
    const Drawing read = Preview(c.script, false, true);
    ASSERT_EQ(read.status, 0) << c.name << read.err;
    for (const auto& [readers, block] :
         {std::pair{true, DrawnScript::kBlockBytes}, std::pair{true, std::size_t{100}},
          std::pair{false, DrawnScript::kBlockBytes}}) {
      const Drawing cells = Preview(c.script, true, false, 8192, readers, block);
      ASSERT_EQ(cells.status, 0) << c.name << cells.err;
      EXPECT_EQ(cells.reads, 0) << c.name;
      EXPECT_EQ(cells.png, read.png) << c.name;
      EXPECT_EQ(cells.out, read.out) << c.name;
      EXPECT_EQ(cells.err, read.err) << c.name;
    }
  }
}

// A picture reduced to the preview's size, one with wires, or one whose
// pixels are not its cells (its lowest rectangle is higher than a cell)
// is drawn by reading the script back, as before; a script that cannot
// be read back then fails the preview with a message that says why.
TEST(DrawnScript, APictureNotOfTheCellsIsDrawnFromTheFile) {
  const std::string wires = kHead + Rect(-0.5, -0.5, 2.5, 1.5) + "WIRE 0 (0 0) (3 2);\r\n";
  const std::string reduced = Cases()[0].script;
  const std::string block = kHead + Rect(-0.5, -0.5, 5.5, 3.5);
  for (const auto& [script, side] :
       {std::pair{wires, 8192}, std::pair{reduced, 2}, std::pair{block, 8192}}) {
    const Drawing read = Preview(script, false, true, side);
    ASSERT_EQ(read.status, 0) << read.err;
    const Drawing again = Preview(script, true, true, side);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.reads, 1);
    EXPECT_EQ(again.png, read.png);
    const Drawing gone = Preview(script, true, false, side);
    EXPECT_EQ(gone.status, 1);
    EXPECT_NE(gone.err.find("pixtrace: t.png: this preview is drawn by reading the script back"),
              std::string::npos)
        << gone.err;
  }
}

}  // namespace
}  // namespace pixtrace
