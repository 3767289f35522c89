#include "preview/raster.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace pixtrace {
namespace {

constexpr int kMostSamples = 15;  // 225 samples still fit a byte
constexpr std::size_t kMostColors = 256;

// The first sample whose centre lies at or after `position` (in samples
// from the edge), kept inside 0..count.
int64_t SampleIndex(double position, int64_t count) {
  const double index = std::ceil(position - 0.5);
  if (!(index > 0)) return 0;
  if (index >= static_cast<double>(count)) return count;
  return static_cast<int64_t>(index);
}

// Whole pixels covering `extent` at `pitch`, at least one. The pixels are
// then stretched to cover the extent exactly, so a quarter pixel more does
// not add one: the rounding of the script's numbers stays out.
double PixelsOver(double extent, double pitch) {
  return std::max(1.0, std::ceil(extent / pitch - 0.25));
}

int BitsFor(int largest) {
  int bits = 1;
  while ((1 << bits) <= largest) ++bits;
  return bits;
}

}  // namespace

RasterGeometry PlanRaster(const PictureBounds& bounds, int32_t longestSide) {
  RasterGeometry geometry;
  if (bounds.Empty() || !(bounds.Pitch() > 0)) return geometry;
  const double pitch = bounds.Pitch();
  const double across = PixelsOver(bounds.Width(), pitch);
  const double down = PixelsOver(bounds.Height(), pitch);
  const double reduction =
      std::max(1.0, std::ceil(std::max(across, down) / std::max(1, longestSide)));
  geometry.left = bounds.Left();
  geometry.top = bounds.Top();
  geometry.width = static_cast<int32_t>(std::ceil(across / reduction));
  geometry.height = static_cast<int32_t>(std::ceil(down / reduction));
  geometry.pixelWidth = bounds.Width() / geometry.width;
  geometry.pixelHeight = bounds.Height() / geometry.height;
  geometry.reduction = reduction > 1e9 ? 1000000000 : static_cast<int32_t>(reduction);
  geometry.samples = static_cast<int>(std::min<double>(reduction, kMostSamples));
  return geometry;
}

Raster::Raster(const RasterGeometry& geometry, const std::vector<LayerShapes>& layers)
    : geometry_(geometry),
      full_(geometry.samples * geometry.samples),
      across_(int64_t{geometry.width} * geometry.samples),
      down_(int64_t{geometry.height} * geometry.samples),
      samplesPerUnitX_(geometry.samples / geometry.pixelWidth),
      samplesPerUnitY_(geometry.samples / geometry.pixelHeight) {
  planeOfLayer_.fill(-1);
  for (const LayerShapes& shapes : layers) {
    if (shapes.layer < 0 || shapes.layer > kLastLayer) continue;
    const Rgb ink = LayerColor(shapes.layer);
    auto found = std::find(inks_.begin(), inks_.end(), ink);
    if (found == inks_.end()) {
      inks_.push_back(ink);
      found = inks_.end() - 1;
    }
    planeOfLayer_[static_cast<std::size_t>(shapes.layer)] =
        static_cast<int8_t>(found - inks_.begin());
  }
  const auto pixels =
      static_cast<std::size_t>(geometry.width) * static_cast<std::size_t>(geometry.height);
  planes_.assign(inks_.size(), std::vector<uint8_t>(pixels, 0));
}

// Adds the samples [firstColumn, endColumn) of one sample row.
void Raster::AddSpan(int plane, int64_t sampleRow, int64_t firstColumn, int64_t endColumn) {
  if (plane < 0 || firstColumn >= endColumn) return;
  const int64_t s = geometry_.samples;
  uint8_t* row =
      planes_[static_cast<std::size_t>(plane)].data() +
      static_cast<std::size_t>(sampleRow / s) * static_cast<std::size_t>(geometry_.width);
  for (int64_t column = firstColumn / s; column <= (endColumn - 1) / s; ++column) {
    const int64_t count = std::min(endColumn, (column + 1) * s) - std::max(firstColumn, column * s);
    uint8_t& cell = row[column];
    cell = static_cast<uint8_t>(std::min<int64_t>(full_, cell + count));
  }
}

void Raster::Rect(const ScriptRect& rect) {
  if (rect.layer < 0 || rect.layer > kLastLayer) return;
  const int plane = planeOfLayer_[static_cast<std::size_t>(rect.layer)];
  if (plane < 0) return;
  const int64_t s = geometry_.samples;
  const int64_t x1 = SampleIndex((rect.x1 - geometry_.left) * samplesPerUnitX_, across_);
  const int64_t x2 = SampleIndex((rect.x2 - geometry_.left) * samplesPerUnitX_, across_);
  const int64_t y1 = SampleIndex((geometry_.top - rect.y2) * samplesPerUnitY_, down_);
  const int64_t y2 = SampleIndex((geometry_.top - rect.y1) * samplesPerUnitY_, down_);
  if (x1 >= x2 || y1 >= y2) return;
  uint8_t* cells = planes_[static_cast<std::size_t>(plane)].data();
  if (s == 1) {
    for (int64_t y = y1; y < y2; ++y)
      std::fill(cells + y * geometry_.width + x1, cells + y * geometry_.width + x2, uint8_t{1});
    return;
  }
  for (int64_t row = y1 / s; row <= (y2 - 1) / s; ++row) {
    const int64_t rows = std::min(y2, (row + 1) * s) - std::max(y1, row * s);
    for (int64_t column = x1 / s; column <= (x2 - 1) / s; ++column) {
      const int64_t columns = std::min(x2, (column + 1) * s) - std::max(x1, column * s);
      uint8_t& cell = cells[row * geometry_.width + column];
      cell = static_cast<uint8_t>(std::min<int64_t>(full_, cell + rows * columns));
    }
  }
}

void Raster::Circle(const ScriptCircle& circle) {
  if (circle.layer < 0 || circle.layer > kLastLayer) return;
  const int plane = planeOfLayer_[static_cast<std::size_t>(circle.layer)];
  const double outer = OuterRadius(circle);
  if (plane < 0 || !(outer > 0)) return;
  // Width 0 is a filled disc; otherwise the ring the line draws.
  const double inner = circle.width > 0 ? std::max(0.0, circle.radius - circle.width / 2) : 0.0;
  const int64_t first = SampleIndex((geometry_.top - (circle.y + outer)) * samplesPerUnitY_, down_);
  const int64_t end = SampleIndex((geometry_.top - (circle.y - outer)) * samplesPerUnitY_, down_);
  auto column = [&](double x) {
    return SampleIndex((x - geometry_.left) * samplesPerUnitX_, across_);
  };
  for (int64_t row = first; row < end; ++row) {
    const double dy =
        geometry_.top - (static_cast<double>(row) + 0.5) / samplesPerUnitY_ - circle.y;
    if (std::fabs(dy) > outer) continue;
    const double half = std::sqrt(outer * outer - dy * dy);
    if (std::fabs(dy) < inner) {
      const double hole = std::sqrt(inner * inner - dy * dy);
      AddSpan(plane, row, column(circle.x - half), column(circle.x - hole));
      AddSpan(plane, row, column(circle.x + hole), column(circle.x + half));
    } else {
      AddSpan(plane, row, column(circle.x - half), column(circle.x + half));
    }
  }
}

uint64_t Raster::Key(std::size_t pixel) const {
  uint64_t key = 0;
  for (const std::vector<uint8_t>& plane : planes_)
    key = (key << bitsPerPlane_) | levelOf_[plane[pixel]];
  return key;
}

Rgb Raster::Compose(uint64_t key, int levels) const {
  double r = kBackground.r, g = kBackground.g, b = kBackground.b;
  const uint64_t mask = (uint64_t{1} << bitsPerPlane_) - 1;
  for (std::size_t plane = 0; plane < planes_.size(); ++plane) {
    const int shift = static_cast<int>(planes_.size() - 1 - plane) * bitsPerPlane_;
    const double cover = static_cast<double>((key >> shift) & mask) / (levels - 1);
    r += (inks_[plane].r - r) * cover;
    g += (inks_[plane].g - g) * cover;
    b += (inks_[plane].b - b) * cover;
  }
  return {static_cast<uint8_t>(std::lround(r)), static_cast<uint8_t>(std::lround(g)),
          static_cast<uint8_t>(std::lround(b))};
}

const std::vector<Rgb>& Raster::MakePalette() {
  const std::size_t pixels =
      static_cast<std::size_t>(geometry_.width) * static_cast<std::size_t>(geometry_.height);
  // Fewer coverage levels until the colours fit; with two levels each pixel
  // has the colour of its topmost ink, so that always fits.
  for (int levels = full_ + 1;; levels = std::max(2, (levels + 1) / 2)) {
    bitsPerPlane_ = BitsFor(levels - 1);
    if (bitsPerPlane_ * static_cast<int>(planes_.size()) > 64 && levels > 2) continue;
    levels_ = levels;
    for (int count = 0; count <= full_; ++count)
      levelOf_[static_cast<std::size_t>(count)] =
          static_cast<uint8_t>((count * (levels - 1) + full_ / 2) / full_);
    // The background and the pure inks first, in the planes' order.
    palette_.assign(1, kBackground);
    for (const Rgb& ink : inks_)
      if (std::find(palette_.begin(), palette_.end(), ink) == palette_.end())
        palette_.push_back(ink);
    indexOfKey_.clear();
    indexOfKey_[0] = 0;
    bool fits = true;
    for (std::size_t pixel = 0; pixel < pixels && fits; ++pixel) {
      const uint64_t key = Key(pixel);
      if (indexOfKey_.count(key) != 0) continue;
      const Rgb color = Compose(key, levels);
      auto found = std::find(palette_.begin(), palette_.end(), color);
      if (found == palette_.end()) {
        if (palette_.size() == kMostColors) {
          fits = false;
          break;
        }
        palette_.push_back(color);
        found = palette_.end() - 1;
      }
      indexOfKey_[key] = static_cast<uint8_t>(found - palette_.begin());
    }
    if (fits || levels == 2) return palette_;
  }
}

void Raster::IndexRow(int32_t row, uint8_t* indices) const {
  const std::size_t start =
      static_cast<std::size_t>(row) * static_cast<std::size_t>(geometry_.width);
  uint64_t lastKey = 0;
  uint8_t lastIndex = 0;
  for (int32_t column = 0; column < geometry_.width; ++column) {
    const uint64_t key = Key(start + static_cast<std::size_t>(column));
    if (key != lastKey) {
      const auto found = indexOfKey_.find(key);
      lastIndex = found != indexOfKey_.end() ? found->second : 0;
      lastKey = key;
    }
    indices[column] = lastIndex;
  }
}

}  // namespace pixtrace
