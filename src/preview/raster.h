#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "preview/layer_colors.h"
#include "preview/picture_bounds.h"
#include "preview/script_reader.h"

namespace pixtrace {

inline constexpr int32_t kDefaultLongestSide = 8192;

// How the picture's bounding box maps onto pixels.
struct RasterGeometry {
  double left = 0, top = 0;                // the box's left and top edge
  double pixelWidth = 1, pixelHeight = 1;  // drawing units per pixel
  int32_t width = 1, height = 1;           // pixels
  int32_t reduction = 1;                   // picture pixels per pixel, along a side
  int samples = 1;                         // samples per pixel along a side
};

// One pixel per picture pixel (the bounds' pitch); a picture longer than
// `longestSide` on a side is reduced by a whole factor, each pixel the
// average of the picture pixels it covers (at most 15 x 15 samples).
RasterGeometry PlanRaster(const PictureBounds& bounds, int32_t longestSide);

// The picture drawn into pixels, read back as a palette image. Each colour
// of ink has a plane of coverage counts (the samples of a pixel it covers);
// the planes lie over each other in the order the layers were first drawn,
// on the editor's background.
class Raster : public ScriptSink {
 public:
  Raster(const RasterGeometry& geometry, const std::vector<LayerShapes>& layers);

  void Rect(const ScriptRect& rect) override;
  void Circle(const ScriptCircle& circle) override;

  const RasterGeometry& Geometry() const { return geometry_; }
  // Chooses the palette (at most 256 colours, coverage quantised as far as
  // that needs) and returns it. Call once, after the last shape.
  const std::vector<Rgb>& MakePalette();
  // Row `row` (0 at the top) as palette indices, after MakePalette.
  void IndexRow(int32_t row, uint8_t* indices) const;

 private:
  void AddSpan(int plane, int64_t sampleRow, int64_t firstColumn, int64_t endColumn);
  uint64_t Key(std::size_t pixel) const;
  Rgb Compose(uint64_t key, int levels) const;

  RasterGeometry geometry_;
  int full_;               // samples per pixel
  int64_t across_, down_;  // samples along a row, a column
  double samplesPerUnitX_, samplesPerUnitY_;
  std::vector<Rgb> inks_;
  std::array<int8_t, kLastLayer + 1> planeOfLayer_{};
  std::vector<std::vector<uint8_t>> planes_;
  int levels_ = 0;
  std::array<uint8_t, 256> levelOf_{};  // coverage count -> quantised level
  int bitsPerPlane_ = 0;
  std::unordered_map<uint64_t, uint8_t> indexOfKey_;
  std::vector<Rgb> palette_;
};

}  // namespace pixtrace
