// Fuzzes the script reader and what draws its shapes: any bytes as a script,
// read as a preview does, into the bounds, a small raster in bands (its
// rectangles by both roads, which must give the same pixels) and an SVG;
// read as a conversion's preview reads the echo of its file, which must find
// what the file's reading finds, with the lines read ahead by threads of
// their own as on the writer's thread without them; as a PNG preview of the
// file read ahead so, the same as one read on the preview's own thread; and
// each line the straight road for the program's own lines takes, which must
// have the values the general road reads.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/platform-fake.h"
#include "preview/drawn_script.h"
#include "preview/picture_bounds.h"
#include "preview/preview.h"
#include "preview/raster.h"
#include "preview/script_fault.h"
#include "preview/script_reader.h"
#include "preview/svg_writer.h"

namespace {

// Every shape the reader gives must be ordered and finite.
class Checked : public pixtrace::ScriptSink {
 public:
  explicit Checked(pixtrace::ScriptSink& next) : next_(next) {}
  void Rect(const pixtrace::ScriptRect& r) override {
    if (!(r.x1 <= r.x2 && r.y1 <= r.y2) || !std::isfinite(r.x1) || !std::isfinite(r.y2) ||
        r.layer < 1 || r.layer > 255)
      std::abort();
    next_.Rect(r);
  }
  void Circle(const pixtrace::ScriptCircle& c) override {
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !(c.radius >= 0) || !(c.width >= 0) ||
        !std::isfinite(c.radius) || c.layer < 1 || c.layer > 255)
      std::abort();
    next_.Circle(c);
  }
  void Wire(const pixtrace::ScriptWire& w) override {
    if (w.points.size() < 2 || !(w.width >= 0) || !std::isfinite(w.width) || w.layer < 1 ||
        w.layer > 255)
      std::abort();
    for (const pixtrace::ScriptPoint& p : w.points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
    next_.Wire(w);
  }

 private:
  pixtrace::ScriptSink& next_;
};

void ReadInto(pixtrace::FakePlatform& fake, pixtrace::ScriptSink& sink) {
  pixtrace::ErrorNumber error{};
  auto file = fake.OpenInput("F.SCR", error);
  Checked checked(sink);
  pixtrace::ReadScript(*file, checked, 0);  // the smallest buffer
}

// The shapes the general road read, in order.
struct Shapes : pixtrace::ScriptSink {
  std::vector<pixtrace::ScriptRect> rects;
  std::vector<pixtrace::ScriptCircle> circles;
  void Rect(const pixtrace::ScriptRect& r) override { rects.push_back(r); }
  void Circle(const pixtrace::ScriptCircle& c) override { circles.push_back(c); }
  void Wire(const pixtrace::ScriptWire&) override {}
};

// The lines of `script` the straight road takes, read again by the general
// road (a blank at each line's end leaves them there): the same values.
void CompareRoads(const std::string& script) {
  std::vector<pixtrace::ProgramShapeLine> taken;
  std::string again = "GRID MIC;\n";
  // The lines read in turn, each field only where it differs from the line
  // before's: what each reads alone, to the bit.
  pixtrace::ProgramShapeReader reader;
  for (std::size_t at = 0; at < script.size();) {
    std::size_t end = script.find('\n', at);
    if (end == std::string::npos) end = script.size();
    std::string_view line(script.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::optional<pixtrace::ProgramShapeLine> alone = pixtrace::ReadProgramShape(line);
    pixtrace::ProgramShapeLine inTurn{};
    if (reader.Read(line, inTurn) != alone.has_value() ||
        (alone && (inTurn.rect != alone->rect ||
                   std::memcmp(inTurn.values, alone->values, sizeof inTurn.values) != 0)))
      std::abort();
    if (const std::optional<pixtrace::ProgramShapeLine> shape = alone) {
      taken.push_back(*shape);
      again.append(line).append(" \n");
    }
    at = end + 1;
  }
  if (taken.empty()) return;
  pixtrace::FakePlatform fake;
  fake.files["L.SCR"] = again;
  pixtrace::ErrorNumber error{};
  Shapes read;
  try {
    pixtrace::ReadScript(*fake.OpenInput("L.SCR", error), read);
  } catch (const pixtrace::ScriptFault&) {
    std::abort();
  }
  std::size_t rect = 0, circle = 0;
  for (const pixtrace::ProgramShapeLine& shape : taken) {
    const double* v = shape.values;
    if (shape.rect) {
      const pixtrace::ScriptRect& r = read.rects.at(rect++);
      if (r.x1 != std::min(v[0], v[2]) || r.y1 != std::min(v[1], v[3]) ||
          r.x2 != std::max(v[0], v[2]) || r.y2 != std::max(v[1], v[3]))
        std::abort();
    } else {
      const pixtrace::ScriptCircle& c = read.circles.at(circle++);
      if (c.x != v[0] || c.y != v[1]) std::abort();
    }
  }
}

// The echo of the file in pieces, as a conversion's preview reads it: read
// where the file is read, with the same tally and extent.
// The cells drawn, row by row as the PNG holds them; none where they are
// not usable.
std::vector<uint8_t> CellRows(const pixtrace::DrawnScript& drawn) {
  const pixtrace::CellPlanes* planes = drawn.Planes();
  if (planes == nullptr || !planes->Usable()) return {};
  const pixtrace::CellGrid& grid = planes->Grid();
  const std::vector<pixtrace::Rgb> inks = pixtrace::InksOf(drawn.Bounds().Layers());
  std::vector<uint8_t> rows;
  std::vector<uint8_t> row(static_cast<std::size_t>(grid.width), 0);
  for (int32_t y = 0; y < grid.height; ++y) {
    planes->PackedRow(inks, {}, y, grid.width, row.data());
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return rows;
}

void CompareEcho(const std::string& script, bool read, const pixtrace::PictureBounds& bounds,
                 const pixtrace::ScriptTally& tally) {
  // Blocks of a few pieces, so that lines cross their ends.
  pixtrace::DrawnScript drawn(1 << 20, 64, true, 1500);
  pixtrace::DrawnScript inlineDrawn(1 << 20, 64, false);
  // Three readings drawing the cells apart, each its share of the blocks.
  pixtrace::DrawnScript apart(1 << 20, 64, true, 1500, 3);
  apart.DrawCellsApart();
  for (pixtrace::DrawnScript* each : {&drawn, &inlineDrawn, &apart}) {
    each->GridFrom([] { return pixtrace::CellGrid{-1.5, 10.5, 1, 1, 12, 12, 1}; });
    // Pieces that end inside lines, few enough that handing them to the
    // readings' threads stays a small part of the work.
    constexpr std::size_t kPiece = 509;
    for (std::size_t at = 0; at < script.size(); at += kPiece)
      each->Echo(script.data() + at, std::min(kPiece, script.size() - at));
    each->Finish();
  }
  if (drawn.Read() != read || inlineDrawn.Read() != read || apart.Read() != read) std::abort();
  if (!read) return;
  if ((drawn.Planes() == nullptr) != (inlineDrawn.Planes() == nullptr) ||
      CellRows(drawn) != CellRows(inlineDrawn))
    std::abort();
  if ((apart.Planes() == nullptr) != (drawn.Planes() == nullptr) ||
      CellRows(apart) != CellRows(drawn))
    std::abort();
  const pixtrace::ScriptTally echoed = drawn.Tally();
  if (echoed.lines != tally.lines || echoed.commands != tally.commands ||
      echoed.skipped != tally.skipped || drawn.Bounds().Rects() != bounds.Rects() ||
      drawn.Bounds().Circles() != bounds.Circles() || drawn.Bounds().Empty() != bounds.Empty() ||
      (!bounds.Empty() &&
       (drawn.Bounds().Left() != bounds.Left() || drawn.Bounds().Top() != bounds.Top() ||
        drawn.Bounds().Pitch() != bounds.Pitch())))
    std::abort();
}

// The PNG preview of the script read ahead on threads, as the echo is, and
// read on the preview's own thread: the same picture, summary and faults.
void CompareReadAhead(const std::string& script) {
  std::string results[2];
  for (bool readAhead : {false, true}) {
    pixtrace::FakePlatform fake;
    fake.files["F.SCR"] = script;
    pixtrace::PreviewRequest request;
    request.scriptPath = "F.SCR";
    request.previewPath = "F.PNG";
    request.longestSide = 64;
    request.readAhead = readAhead;
    const int status = pixtrace::WritePreview(fake, request);
    results[readAhead] = std::to_string(status) + "\n" + fake.output + "\n" + fake.diagnostics +
                         "\n" + fake.files["F.PNG"];
  }
  if (results[0] != results[1]) std::abort();
}

// The PNG preview in bands of a few rows, its shapes and rows kept in memory
// (the bands drawn on threads of their own, on none, or on more than there
// are bands) and read again for each band: the same picture, summary and
// faults.
void CompareKept(const std::string& script) {
  enum Road { readAgain, kept, keptOnNoThread, keptOnManyThreads, roads };
  std::string results[roads];
  for (int road = readAgain; road < roads; ++road) {
    pixtrace::FakePlatform fake;
    fake.files["F.SCR"] = script;
    pixtrace::PreviewRequest request;
    request.scriptPath = "F.SCR";
    request.previewPath = "F.PNG";
    request.longestSide = 24;
    request.memoryBudget = 4000;  // a few rows a band
    request.readAhead = false;
    request.keepRows = request.keepShapes = road != readAgain;
    if (road == keptOnNoThread) request.bandThreads = request.deflateThreads = 0;
    if (road == keptOnManyThreads) request.bandThreads = request.deflateThreads = 9;
    const int status = pixtrace::WritePreview(fake, request);
    results[road] = std::to_string(status) + "\n" + fake.output + "\n" + fake.diagnostics + "\n" +
                    fake.files["F.PNG"];
  }
  for (int road = kept; road < roads; ++road)
    if (results[road] != results[readAgain]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixtrace::FakePlatform fake;
  const std::string script(reinterpret_cast<const char*>(data), size);
  fake.files["F.SCR"] = script;
  CompareRoads(script);
  CompareReadAhead(script);
  CompareKept(script);
  pixtrace::PictureBounds bounds;
  pixtrace::ScriptTally tally;
  try {
    pixtrace::ErrorNumber error{};
    auto file = fake.OpenInput("F.SCR", error);
    Checked checked(bounds);
    tally = pixtrace::ReadScript(*file, checked, 0);  // the smallest buffer
  } catch (const pixtrace::ScriptFault& fault) {
    if (fault.line < 1 || fault.message.empty()) std::abort();
    if (!script.empty()) CompareEcho(script, false, bounds, tally);
    return 0;
  }
  CompareEcho(script, true, bounds, tally);
  // In bands of 5 rows, as a large PNG is drawn: the palette from each
  // band where it is not known beforehand, then each band again for its
  // rows; the rectangles' parts of pixel rows by their straight road and
  // by the general one, and the rows kept while the palette is collected
  // (in room for all of them, and in room for a thousand runs), which must
  // all give the same pixels.
  enum Road { straight, plainly, kept, keptPartly, roads };
  std::string pixels[roads];
  for (int road = straight; road < roads; ++road) {
    pixtrace::Raster raster(pixtrace::PlanRaster(bounds, 64), bounds.Layers(), 5);
    if (road == plainly) raster.DrawRectsPlainly();
    if (road == kept) raster.KeepRows(int64_t{1} << 30);
    if (road == keptPartly) raster.KeepRows(5000);
    const int32_t height = raster.Geometry().height;
    for (int32_t first = 0; first < height && !raster.PaletteKnownBeforehand(); first += 5) {
      raster.StartBand(first);
      ReadInto(fake, raster);
      raster.CollectColors();
    }
    if (road == kept && !raster.PaletteKnownBeforehand() && !raster.RowsKept()) std::abort();
    for (const pixtrace::Rgb& color : raster.ChoosePalette())
      pixels[road] +=
          {static_cast<char>(color.r), static_cast<char>(color.g), static_cast<char>(color.b)};
    std::string row(static_cast<std::size_t>(raster.Geometry().width), '\0');
    for (int32_t y = 0; y < height; ++y) {
      if (!raster.RowsKept() && (y == 0 || y >= raster.BandEnd())) {
        raster.StartBand(y);
        ReadInto(fake, raster);
      }
      raster.IndexRow(y, reinterpret_cast<uint8_t*>(row.data()));
      pixels[road] += row;
    }
  }
  for (int road = plainly; road < roads; ++road)
    if (pixels[road] != pixels[straight]) std::abort();
  pixtrace::ErrorNumber error{};
  auto out = fake.CreateOutput("F.SVG", nullptr, error);
  pixtrace::SvgWriter svg(*out, bounds, 1, "t", "d");
  ReadInto(fake, svg);
  if (svg.Finish()) std::abort();
  return 0;
}
