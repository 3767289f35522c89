#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture/picture_fault.h"
#include "picture/selection.h"

namespace pixtrace {

// What a picture's header says, once it is opened.
struct PictureFacts {
  std::string format;  // "BMP", "PNG", "JPEG", "PBM", "PGM", "PPM", "SVG"
  std::string kind;    // for the summary: "8-bit grey", "24-bit colour", ...
  int32_t width = 0;
  int32_t height = 0;
  // The first row read is the picture's top row (every format but the
  // usual bottom-up BMP).
  bool topDown = true;
  // A palette picture's colours by index, alpha composed over white;
  // empty for a picture of colours.
  std::vector<uint32_t> palette;
  // The file's own resolution in pixels per inch, where it names one.
  std::optional<double> dpiX;
  std::optional<double> dpiY;
  // A 1, 4 or 8-bit BMP: the pixels of its stored rows, fill included, by
  // which its memory is judged as the dialog judges it.
  std::optional<int32_t> ownRowPixels;
  int32_t bitsPerPixel = 0;  // a BMP's depth
};

// One pass over a picture's rows, in the file's order. Faults are raised
// as PictureFault (or as the file's error number when reading fails).
class PictureReader {
 public:
  virtual ~PictureReader() = default;
  const PictureFacts& facts() const { return facts_; }
  // The next row: `row.index` for a palette picture, else `row.rgb`, each
  // of width entries.
  virtual void ReadRow(PixelRow& row) = 0;

 protected:
  PictureFacts facts_;
};

// Gives a new pass over the same picture, from its first row, each time it
// is called.
using PictureOpener = std::function<std::unique_ptr<PictureReader>()>;

// The size an SVG is rendered at: `dpi` pixels per inch of its own size, or
// as wide or high as given (in inch), the aspect kept.
struct RenderSize {
  double dpi = 600;
  std::optional<double> widthInch;
  std::optional<double> heightInch;
};

}  // namespace pixtrace
