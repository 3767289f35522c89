#include "picture/svg_reader.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture/brightness.h"
#include "picture/format_library.h"
#include "picture/picture_fault.h"
#include "picture/picture_input.h"

namespace pixtrace {

namespace {

// The functions of librsvg, cairo, GObject and GLib the reader calls.
struct SvgApi {
  decltype(&::rsvg_handle_new_from_data) new_from_data;
  decltype(&::rsvg_handle_get_intrinsic_dimensions) get_intrinsic_dimensions;
  decltype(&::rsvg_handle_render_document) render_document;
  decltype(&::cairo_image_surface_create) image_surface_create;
  decltype(&::cairo_image_surface_get_data) image_surface_get_data;
  decltype(&::cairo_image_surface_get_stride) image_surface_get_stride;
  decltype(&::cairo_surface_status) surface_status;
  decltype(&::cairo_surface_flush) surface_flush;
  decltype(&::cairo_surface_destroy) surface_destroy;
  decltype(&::cairo_create) create;
  decltype(&::cairo_scale) scale;
  decltype(&::cairo_destroy) destroy;
  decltype(&::g_object_unref) object_unref;
  decltype(&::g_error_free) error_free;
};

SvgApi LoadSvgApi(Platform& platform) {
  const FormatLibrary rsvg(platform, "librsvg-2.so.2", "SVG", "librsvg2-2");
  const FormatLibrary cairo(platform, "libcairo.so.2", "SVG", "libcairo2");
  const FormatLibrary gobject(platform, "libgobject-2.0.so.0", "SVG", "libglib2.0-0");
  const FormatLibrary glib(platform, "libglib-2.0.so.0", "SVG", "libglib2.0-0");
  SvgApi api{};
  PIXTRACE_LOAD(rsvg, api, rsvg_handle_, new_from_data);
  PIXTRACE_LOAD(rsvg, api, rsvg_handle_, get_intrinsic_dimensions);
  PIXTRACE_LOAD(rsvg, api, rsvg_handle_, render_document);
  PIXTRACE_LOAD(cairo, api, cairo_, image_surface_create);
  PIXTRACE_LOAD(cairo, api, cairo_, image_surface_get_data);
  PIXTRACE_LOAD(cairo, api, cairo_, image_surface_get_stride);
  PIXTRACE_LOAD(cairo, api, cairo_, surface_status);
  PIXTRACE_LOAD(cairo, api, cairo_, surface_flush);
  PIXTRACE_LOAD(cairo, api, cairo_, surface_destroy);
  PIXTRACE_LOAD(cairo, api, cairo_, create);
  PIXTRACE_LOAD(cairo, api, cairo_, scale);
  PIXTRACE_LOAD(cairo, api, cairo_, destroy);
  PIXTRACE_LOAD(gobject, api, g_, object_unref);
  PIXTRACE_LOAD(glib, api, g_, error_free);
  return api;
}

// An SVG larger than this is not a logo.
constexpr std::size_t kLargestFile = 64 << 20;

// A length of the drawing in inch; none for a relative one.
std::optional<double> InchOf(const RsvgLength& length) {
  switch (length.unit) {
    case RSVG_UNIT_PX: return length.length / 96;
    case RSVG_UNIT_IN: return length.length;
    case RSVG_UNIT_CM: return length.length / 2.54;
    case RSVG_UNIT_MM: return length.length / 25.4;
    case RSVG_UNIT_PT: return length.length / 72;
    case RSVG_UNIT_PC: return length.length / 6;
    default: return std::nullopt;
  }
}

std::string UnitText(const RsvgLength& length) {
  switch (length.unit) {
    case RSVG_UNIT_MM: return "mm";
    case RSVG_UNIT_CM: return "cm";
    case RSVG_UNIT_IN: return "in";
    case RSVG_UNIT_PT: return "pt";
    case RSVG_UNIT_PC: return "pc";
    default: return "px";
  }
}

// A number as short as "%g" writes it (600, 0.5, 1e+06).
std::string ShortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The drawing's own size as the summary names it: each side in the unit it
// is given in, a relative or missing side as the px it was taken as.
std::string SizeText(std::optional<double> ownWidth, const RsvgLength& width, double widthInch,
                     std::optional<double> ownHeight, const RsvgLength& height, double heightInch) {
  const std::string unitX = ownWidth ? UnitText(width) : "px";
  const std::string unitY = ownHeight ? UnitText(height) : "px";
  const std::string x = ShortNumber(ownWidth ? width.length : widthInch * 96);
  const std::string y = ShortNumber(ownHeight ? height.length : heightInch * 96);
  if (unitX == unitY) return x + " x " + y + " " + unitX;
  return x + " " + unitX + " x " + y + " " + unitY;
}

// The first reference to something outside the drawing (an href or url()
// that is not "#id" or data:), or empty.
std::string OutsideReference(std::string_view text) {
  for (const std::string_view key : {std::string_view("href"), std::string_view("url(")}) {
    for (std::size_t at = text.find(key); at != std::string_view::npos;
         at = text.find(key, at + key.size())) {
      std::size_t v = at + key.size();
      if (key == "href") {
        while (v < text.size() && (text[v] == ' ' || text[v] == '\t' || text[v] == '\n')) ++v;
        if (v >= text.size() || text[v] != '=') continue;
        ++v;
        while (v < text.size() && (text[v] == ' ' || text[v] == '\t' || text[v] == '\n')) ++v;
      }
      while (v < text.size() && (text[v] == '"' || text[v] == '\'' || text[v] == ' ')) ++v;
      const std::string_view value = text.substr(v, 80);
      if (value.starts_with("#") || value.starts_with("data:")) continue;
      const std::size_t end = value.find_first_of("\"') \t\n");
      return std::string(value.substr(0, end));
    }
  }
  return std::string();
}

// A library's words on one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// An SVG through librsvg, rendered whole (within the free memory) when its
// first row is read, at the run's resolution and the drawing's own size or
// the size asked for. External files are not loaded: the drawing is read
// from memory, without a base to find them by.
class SvgReader : public PictureReader {
 public:
  SvgReader(Platform& platform, const std::string& path, const RenderSize& size)
      : platform_(platform), api_(LoadSvgApi(platform)) {
    PictureInput input(platform, path);
    for (;;) {
      const std::span<const unsigned char> piece = input.Read(1 << 20);
      if (piece.empty()) break;
      data_.insert(data_.end(), piece.begin(), piece.end());
      if (data_.size() > kLargestFile) RaisePictureFault("an SVG of more than 64 MB is not read");
    }
    const std::string outside = OutsideReference(
        std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size()));
    if (!outside.empty())
      RaisePictureFault("the SVG refers to an outside file (" + OneLine(outside) +
                        "), which is not read: embed it or export the drawing as one SVG");
    GError* error = nullptr;
    handle_ = api_.new_from_data(data_.data(), data_.size(), &error);
    if (handle_ == nullptr) RaiseGError("a damaged SVG", error);
    try {
      Measure(size);
    } catch (...) {
      api_.object_unref(handle_);
      throw;
    }
  }

  ~SvgReader() override {
    if (surface_ != nullptr) api_.surface_destroy(surface_);
    if (handle_ != nullptr) api_.object_unref(handle_);
  }

  void ReadRow(PixelRow& row) override {
    if (pixels_ == nullptr) Render();
    const auto width = static_cast<std::size_t>(facts_.width);
    row.rgb.resize(width);
    const auto* at =
        reinterpret_cast<const uint32_t*>(pixels_ + static_cast<std::size_t>(next_++) * stride_);
    for (std::size_t x = 0; x < width; ++x) {
      // Premultiplied 0xAARRGGBB, taken back as cairo writes a PNG.
      const uint32_t p = at[x];
      const uint32_t a = p >> 24;
      if (a == 0) {
        row.rgb[x] = 0xFFFFFF;
        continue;
      }
      const auto channel = [a](uint32_t c) { return (c * 255 + a / 2) / a; };
      row.rgb[x] =
          RgbOverWhite(channel(p >> 16 & 0xFF), channel(p >> 8 & 0xFF), channel(p & 0xFF), a);
    }
  }

 private:
  [[noreturn]] void RaiseGError(const std::string& what, GError* error) {
    std::string reason = what;
    if (error != nullptr) {
      if (error->message != nullptr) reason += " (" + OneLine(error->message) + ")";
      api_.error_free(error);
    }
    RaisePictureFault(reason);
  }

  void Measure(const RenderSize& size) {
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle box{};
    api_.get_intrinsic_dimensions(handle_, &hasWidth, &width, &hasHeight, &height, &hasBox, &box);
    // 0: not known; a relative size takes the viewBox's, in px.
    double w = hasWidth ? InchOf(width).value_or(0) : 0;
    double h = hasHeight ? InchOf(height).value_or(0) : 0;
    if ((w <= 0 || h <= 0) && hasBox && box.width > 0 && box.height > 0) {
      if (w <= 0) w = h > 0 ? h * box.width / box.height : box.width / 96;
      if (h <= 0) h = w * box.height / box.width;
    }
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
      RaisePictureFault("the SVG names no size of its own (width, height or viewBox)");
    double pixelsX = w * size.dpi, pixelsY = h * size.dpi;
    if (size.widthInch) {
      pixelsX = *size.widthInch * size.dpi;
      pixelsY = std::round(pixelsX) * h / w;
    } else if (size.heightInch) {
      pixelsY = *size.heightInch * size.dpi;
      pixelsX = std::round(pixelsY) * w / h;
    }
    pixelsX = std::round(pixelsX);
    pixelsY = std::round(pixelsY);
    if (pixelsX > kLargestSide || pixelsY > kLargestSide)
      RaisePictureFault("rendered at this size the drawing is " +
                        std::to_string(static_cast<int64_t>(std::min(pixelsX, 1e15))) + " x " +
                        std::to_string(static_cast<int64_t>(std::min(pixelsY, 1e15))) +
                        " pixels; at most 32767 a side can be drawn: give a lower --dpi");
    // The drawing at its own size in px (96 per inch), stretched to the
    // pixels as a converter asked for that width and height does.
    naturalWidth_ = w * 96;
    naturalHeight_ = h * 96;
    facts_.format = "SVG";
    facts_.width = static_cast<int32_t>(std::max(1.0, pixelsX));
    facts_.height = static_cast<int32_t>(std::max(1.0, pixelsY));
    facts_.kind = SizeText(hasWidth ? InchOf(width) : std::nullopt, width, w,
                           hasHeight ? InchOf(height) : std::nullopt, height, h) +
                  ", rendered at " + ShortNumber(size.dpi) + " dpi";
  }

  void Render() {
    const double bytes = 4.0 * facts_.width * facts_.height;
    if (bytes > platform_.FreeMemory())
      RaisePictureFault("an SVG is rendered whole, and its " +
                        std::to_string(static_cast<int64_t>(bytes / (1 << 20)) + 1) +
                        " MB do not fit in the free memory: give a lower --dpi or a smaller size");
    surface_ = api_.image_surface_create(CAIRO_FORMAT_ARGB32, facts_.width, facts_.height);
    if (api_.surface_status(surface_) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
    cairo_t* cairo = api_.create(surface_);
    api_.scale(cairo, facts_.width / naturalWidth_, facts_.height / naturalHeight_);
    const RsvgRectangle viewport{0, 0, naturalWidth_, naturalHeight_};
    GError* error = nullptr;
    const bool drawn = api_.render_document(handle_, cairo, &viewport, &error) != FALSE;
    api_.destroy(cairo);
    if (!drawn) RaiseGError("the SVG cannot be drawn", error);
    api_.surface_flush(surface_);
    pixels_ = api_.image_surface_get_data(surface_);
    stride_ = static_cast<std::size_t>(api_.image_surface_get_stride(surface_));
    // The drawing's bytes are no longer needed.
    std::vector<unsigned char>().swap(data_);
  }

  Platform& platform_;
  SvgApi api_;
  std::vector<unsigned char> data_;
  RsvgHandle* handle_ = nullptr;
  double naturalWidth_ = 1;
  double naturalHeight_ = 1;
  cairo_surface_t* surface_ = nullptr;
  const unsigned char* pixels_ = nullptr;  // the surface's rows, 0xAARRGGBB
  std::size_t stride_ = 0;
  int32_t next_ = 0;
};

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define PIXTRACE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXTRACE_LEAK_CHECKED 1
#endif
#endif
#ifdef PIXTRACE_LEAK_CHECKED
// fontconfig (loaded by librsvg for an SVG's text) keeps its caches to the
// end of the process on purpose; under the leak checker they are not the
// program's leaks.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz.so\n";
}
#endif

std::unique_ptr<PictureReader> OpenSvgPicture(Platform& platform, const std::string& path,
                                              const RenderSize& size) {
  return std::make_unique<SvgReader>(platform, path, size);
}

}  // namespace pixtrace
