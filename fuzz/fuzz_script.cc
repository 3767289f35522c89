// Fuzzes the script reader and what draws its shapes: any bytes as a script,
// read as a preview does, into the bounds, a small raster in bands and an SVG.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "os/platform-fake.h"
#include "preview/picture_bounds.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixtrace::FakePlatform fake;
  fake.files["F.SCR"] = std::string(reinterpret_cast<const char*>(data), size);
  pixtrace::PictureBounds bounds;
  try {
    ReadInto(fake, bounds);
  } catch (const pixtrace::ScriptFault& fault) {
    if (fault.line < 1 || fault.message.empty()) std::abort();
    return 0;
  }
  // In bands of 5 rows, as a large PNG is drawn: the palette from each
  // band where it is not known beforehand, then each band again for its
  // rows.
  pixtrace::Raster raster(pixtrace::PlanRaster(bounds, 64), bounds.Layers(), 5);
  const int32_t height = raster.Geometry().height;
  for (int32_t first = 0; first < height && !raster.PaletteKnownBeforehand(); first += 5) {
    raster.StartBand(first);
    ReadInto(fake, raster);
    raster.CollectColors();
  }
  raster.ChoosePalette();
  std::string row(static_cast<std::size_t>(raster.Geometry().width), '\0');
  for (int32_t y = 0; y < height; ++y) {
    if (y == 0 || y >= raster.BandEnd()) {
      raster.StartBand(y);
      ReadInto(fake, raster);
    }
    raster.IndexRow(y, reinterpret_cast<uint8_t*>(row.data()));
  }
  pixtrace::ErrorNumber error{};
  auto out = fake.CreateOutput("F.SVG", nullptr, error);
  pixtrace::SvgWriter svg(*out, bounds, 1, "t", "d");
  ReadInto(fake, svg);
  if (svg.Finish()) std::abort();
  return 0;
}
