#include "preview/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace pixtrace {
namespace {

constexpr int kMostSamples = 15;  // 225 samples still fit a byte
constexpr std::size_t kMostColors = 256;
// A full span up to this many pixels is filled at once; a longer one is
// kept in its row's list and filled once, merged with the others, so that
// large shapes over each other cost their spans, not their area.
constexpr int64_t kLongSpan = 256;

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

int64_t FloorDiv(int64_t a, int64_t b) { return a / b; }  // a >= 0
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// The most entries a row's list of long spans holds: the merged spans
// (disjoint, each longer than kLongSpan) and as many again before the
// next merge, with the vector's room to grow.
std::size_t MostSpans(int32_t width) {
  return 2 * (2 * (static_cast<std::size_t>(width) / kLongSpan + 1) + 17);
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

std::vector<Rgb> InksOf(const std::vector<LayerShapes>& layers) {
  std::vector<Rgb> inks;
  for (const LayerShapes& shapes : layers) {
    if (shapes.layer < 0 || shapes.layer > kLastLayer) continue;
    const Rgb ink = LayerColor(shapes.layer);
    if (std::find(inks.begin(), inks.end(), ink) == inks.end()) inks.push_back(ink);
  }
  return inks;
}

int64_t BandBytes(const RasterGeometry& geometry, std::size_t inks, int32_t rows) {
  const auto width = static_cast<int64_t>(geometry.width);
  const auto perPlane = static_cast<int64_t>(width + sizeof(std::vector<int>) + sizeof(int64_t) +
                                             MostSpans(geometry.width) * 2 * sizeof(int32_t));
  return int64_t{rows} * static_cast<int64_t>(inks) * perPlane;
}

int32_t RowsPerBand(const RasterGeometry& geometry, std::size_t inks, int64_t budget) {
  const int64_t perRow = BandBytes(geometry, inks, 1);
  if (perRow == 0) return geometry.height;
  return static_cast<int32_t>(std::clamp<int64_t>(budget / perRow, 0, geometry.height));
}

Raster::Raster(const RasterGeometry& geometry, const std::vector<LayerShapes>& layers,
               int32_t bandRows)
    : geometry_(geometry),
      full_(geometry.samples * geometry.samples),
      across_(int64_t{geometry.width} * geometry.samples),
      down_(int64_t{geometry.height} * geometry.samples),
      samplesPerUnitX_(geometry.samples / geometry.pixelWidth),
      samplesPerUnitY_(geometry.samples / geometry.pixelHeight),
      inks_(InksOf(layers)),
      bandRows_(std::clamp(bandRows, 1, std::max(1, geometry.height))),
      changes_(static_cast<std::size_t>(geometry.width)) {
  planeOfLayer_.fill(-1);
  for (const LayerShapes& shapes : layers) {
    if (shapes.layer < 0 || shapes.layer > kLastLayer) continue;
    planeOfLayer_[static_cast<std::size_t>(shapes.layer)] = static_cast<int8_t>(
        std::find(inks_.begin(), inks_.end(), LayerColor(shapes.layer)) - inks_.begin());
  }
  const std::size_t planeRows = static_cast<std::size_t>(bandRows_) * inks_.size();
  cellPages_ = ZeroedPages::Allocate(planeRows * static_cast<std::size_t>(geometry.width));
  if (!cellPages_) throw std::bad_alloc();
  cells_ = static_cast<uint8_t*>(cellPages_.data());
  spans_.resize(planeRows);
  StartBand(0);
  // Each way of quantising, the finest first; with two levels each pixel
  // has the colour of its topmost ink, so that one always fits.
  for (int levels = full_ + 1;; levels = std::max(2, (levels + 1) / 2)) {
    const int bits = BitsFor(levels - 1);
    if (bits * static_cast<int>(inks_.size()) <= 64 || levels == 2) {
      Levels& way = candidates_.emplace_back();
      way.levels = levels;
      way.bitsPerPlane = bits;
      for (int count = 0; count <= full_; ++count)
        way.levelOf[static_cast<std::size_t>(count)] =
            static_cast<uint8_t>((count * (levels - 1) + full_ / 2) / full_);
      // The background and the pure inks first, in the planes' order.
      way.palette.assign(1, kBackground);
      for (const Rgb& ink : inks_)
        if (std::find(way.palette.begin(), way.palette.end(), ink) == way.palette.end())
          way.palette.push_back(ink);
      way.indexOfKey[0] = 0;
    }
    if (levels == 2) break;
  }
}

uint8_t* Raster::Cells(int plane, int32_t row) {
  cleared_ = false;
  const auto planeRow =
      static_cast<std::size_t>(row - bandFirst_) * inks_.size() + static_cast<std::size_t>(plane);
  return cells_ + planeRow * static_cast<std::size_t>(geometry_.width);
}

void Raster::StartBand(int32_t first) {
  bandFirst_ = first;
  bandEnd_ = static_cast<int32_t>(std::min<int64_t>(geometry_.height, int64_t{first} + bandRows_));
  if (!cleared_)
    std::memset(cells_, 0,
                static_cast<std::size_t>(bandRows_) * inks_.size() *
                    static_cast<std::size_t>(geometry_.width));
  cleared_ = true;
  for (SpanList& list : spans_) {
    list.spans.clear();
    list.merged = 0;
  }
  settled_ = true;
}

void Raster::TouchBand() {
  std::memset(cells_, 0,
              static_cast<std::size_t>(bandRows_) * inks_.size() *
                  static_cast<std::size_t>(geometry_.width));
}

void Raster::AddCount(int plane, int32_t row, int64_t column, int64_t count) {
  uint8_t& cell = Cells(plane, row)[column];
  cell = static_cast<uint8_t>(std::min<int64_t>(full_, cell + count));
}

void Raster::FillFull(int plane, int32_t row, int64_t first, int64_t end) {
  if (first >= end) return;
  if (end - first <= kLongSpan) {
    std::memset(Cells(plane, row) + first, full_, static_cast<std::size_t>(end - first));
    return;
  }
  const auto planeRow =
      static_cast<std::size_t>(row - bandFirst_) * inks_.size() + static_cast<std::size_t>(plane);
  SpanList& list = spans_[planeRow];
  list.spans.push_back({static_cast<int32_t>(first), static_cast<int32_t>(end)});
  settled_ = false;
  if (list.spans.size() > 2 * list.merged + 16) MergeSpans(list);
}

void Raster::MergeSpans(SpanList& list) {
  std::vector<Span>& spans = list.spans;
  std::sort(spans.begin(), spans.end(), [](Span a, Span b) { return a.first < b.first; });
  std::size_t kept = 0;
  for (const Span& span : spans) {
    if (kept > 0 && span.first <= spans[kept - 1].end) {
      spans[kept - 1].end = std::max(spans[kept - 1].end, span.end);
    } else {
      spans[kept++] = span;
    }
  }
  spans.resize(kept);
  list.merged = kept;
}

// Fills the long spans kept in the rows' lists.
void Raster::Settle() {
  if (settled_) return;
  for (std::size_t planeRow = 0; planeRow < spans_.size(); ++planeRow) {
    SpanList& list = spans_[planeRow];
    if (list.spans.empty()) continue;
    MergeSpans(list);
    cleared_ = false;
    uint8_t* cells = cells_ + planeRow * static_cast<std::size_t>(geometry_.width);
    for (const Span& span : list.spans)
      std::memset(cells + span.first, full_, static_cast<std::size_t>(span.end - span.first));
    list.spans.clear();
    list.merged = 0;
  }
  settled_ = true;
}

// Adds what one shape covers of a pixel row: in each of its `count` sample
// rows the samples [firsts[k], ends[k]). The pixels covered in every
// sample row are filled as a span; only the pixels at the shape's edge are
// counted sample by sample.
void Raster::AddPieces(int plane, int32_t row, const int64_t* firsts, const int64_t* ends,
                       int count) {
  const int64_t s = geometry_.samples;
  int64_t leastFirst = across_, mostFirst = 0, leastEnd = across_, mostEnd = 0;
  bool gap = count < s;  // a sample row not covered: no pixel is full
  for (int k = 0; k < count; ++k) {
    if (firsts[k] >= ends[k]) {
      gap = true;
      continue;
    }
    leastFirst = std::min(leastFirst, firsts[k]);
    mostFirst = std::max(mostFirst, firsts[k]);
    leastEnd = std::min(leastEnd, ends[k]);
    mostEnd = std::max(mostEnd, ends[k]);
  }
  if (leastFirst >= mostEnd) return;
  const int64_t coveredFirst = FloorDiv(leastFirst, s), coveredEnd = CeilDiv(mostEnd, s);
  int64_t fullFirst = CeilDiv(mostFirst, s), fullEnd = FloorDiv(leastEnd, s);
  if (gap || fullFirst >= fullEnd) fullFirst = fullEnd = coveredEnd;
  FillFull(plane, row, fullFirst, fullEnd);
  if (coveredFirst == fullFirst && fullEnd == coveredEnd) return;
  // The shape's next pixel row has its edges about here: asked for now,
  // since each row of a band lies far from the one before.
  if (row + 1 < bandEnd_) {
    __builtin_prefetch(Cells(plane, row + 1) + coveredFirst);
    __builtin_prefetch(Cells(plane, row + 1) + coveredEnd - 1);
  }
  auto partial = [&](int64_t first, int64_t end) {
    for (int64_t column = first; column < end; ++column) {
      const int64_t left = column * s, right = left + s;
      int64_t samples = 0;
      for (int k = 0; k < count; ++k)
        samples += std::max<int64_t>(0, std::min(ends[k], right) - std::max(firsts[k], left));
      if (samples > 0) AddCount(plane, row, column, samples);
    }
  };
  partial(coveredFirst, fullFirst);
  partial(fullEnd, coveredEnd);
}

// The pixel rows of the sample rows [first, end), a row more on each side.
static std::pair<int32_t, int32_t> PixelRows(int64_t first, int64_t end, int64_t samples,
                                             int32_t height) {
  if (first >= end) return {0, 0};
  return {static_cast<int32_t>(std::max<int64_t>(0, first / samples - 1)),
          static_cast<int32_t>(std::min<int64_t>(height, (end - 1) / samples + 2))};
}

std::pair<int32_t, int32_t> Raster::RowsOf(const ScriptRect& rect) const {
  return PixelRows(SampleIndex((geometry_.top - rect.y2) * samplesPerUnitY_, down_),
                   SampleIndex((geometry_.top - rect.y1) * samplesPerUnitY_, down_),
                   geometry_.samples, geometry_.height);
}

std::pair<int32_t, int32_t> Raster::RowsOf(const ScriptCircle& circle) const {
  const double outer = OuterRadius(circle);
  if (!(outer > 0)) return {0, 0};
  return PixelRows(SampleIndex((geometry_.top - (circle.y + outer)) * samplesPerUnitY_, down_),
                   SampleIndex((geometry_.top - (circle.y - outer)) * samplesPerUnitY_, down_),
                   geometry_.samples, geometry_.height);
}

void Raster::Rect(const ScriptRect& rect) {
  if (rect.layer < 0 || rect.layer > kLastLayer) return;
  const int plane = planeOfLayer_[static_cast<std::size_t>(rect.layer)];
  if (plane < 0) return;
  const int64_t s = geometry_.samples;
  const int64_t x1 = SampleIndex((rect.x1 - geometry_.left) * samplesPerUnitX_, across_);
  const int64_t x2 = SampleIndex((rect.x2 - geometry_.left) * samplesPerUnitX_, across_);
  const int64_t y1 =
      std::max(bandFirst_ * s, SampleIndex((geometry_.top - rect.y2) * samplesPerUnitY_, down_));
  const int64_t y2 =
      std::min(bandEnd_ * s, SampleIndex((geometry_.top - rect.y1) * samplesPerUnitY_, down_));
  if (x1 >= x2 || y1 >= y2) return;
  int64_t firsts[kMostSamples], ends[kMostSamples];
  std::fill(firsts, firsts + s, x1);
  std::fill(ends, ends + s, x2);
  for (int64_t row = y1 / s; row <= (y2 - 1) / s; ++row) {
    const int64_t rows = std::min(y2, (row + 1) * s) - std::max(y1, row * s);
    if (rows < s && straightRects_) {
      AddPartRow(plane, static_cast<int32_t>(row), x1, x2, rows);
    } else {
      AddPieces(plane, static_cast<int32_t>(row), firsts, ends, static_cast<int>(rows));
    }
  }
}

// What AddPieces adds for `rows` sample rows (fewer than a pixel has) of
// the samples [x1, x2): no pixel is full, and each pixel between the two
// at the ends has all its samples of those rows, so those get one count.
void Raster::AddPartRow(int plane, int32_t row, int64_t x1, int64_t x2, int64_t rows) {
  const int64_t s = geometry_.samples;
  const int64_t first = FloorDiv(x1, s), last = CeilDiv(x2, s) - 1;
  auto edge = [&](int64_t column) {
    const int64_t left = column * s;
    AddCount(plane, row, column, rows * (std::min(x2, left + s) - std::max(x1, left)));
  };
  edge(first);
  if (last == first) return;
  // A cell holds at most full_, so min(cell, full_ - count) + count is the
  // saturated sum without leaving a byte: a loop the compiler vectorizes.
  const auto count = static_cast<uint8_t>(rows * s);
  const auto most = static_cast<uint8_t>(full_ - count);
  uint8_t* const cells = Cells(plane, row);
  for (int64_t column = first + 1; column < last; ++column)
    cells[column] = static_cast<uint8_t>(std::min(cells[column], most) + count);
  edge(last);
}

void Raster::Circle(const ScriptCircle& circle) {
  if (circle.layer < 0 || circle.layer > kLastLayer) return;
  const int plane = planeOfLayer_[static_cast<std::size_t>(circle.layer)];
  const double outer = OuterRadius(circle);
  if (plane < 0 || !(outer > 0)) return;
  // Width 0 is a filled disc; otherwise the ring the line draws.
  const double inner = circle.width > 0 ? std::max(0.0, circle.radius - circle.width / 2) : 0.0;
  const int64_t s = geometry_.samples;
  const int64_t first = std::max(
      bandFirst_ * s, SampleIndex((geometry_.top - (circle.y + outer)) * samplesPerUnitY_, down_));
  const int64_t end = std::min(
      bandEnd_ * s, SampleIndex((geometry_.top - (circle.y - outer)) * samplesPerUnitY_, down_));
  auto column = [&](double x) {
    return SampleIndex((x - geometry_.left) * samplesPerUnitX_, across_);
  };
  const int64_t centre = column(circle.x);
  // Each sample row in two pieces, left and right of the centre (or of the
  // hole), each one interval of samples.
  int64_t leftFirsts[kMostSamples], leftEnds[kMostSamples];
  int64_t rightFirsts[kMostSamples], rightEnds[kMostSamples];
  for (int64_t pixelRow = first / s; first < end && pixelRow <= (end - 1) / s; ++pixelRow) {
    int count = 0;
    for (int64_t row = std::max(first, pixelRow * s); row < std::min(end, (pixelRow + 1) * s);
         ++row, ++count) {
      const double dy =
          geometry_.top - (static_cast<double>(row) + 0.5) / samplesPerUnitY_ - circle.y;
      leftFirsts[count] = leftEnds[count] = rightFirsts[count] = rightEnds[count] = 0;
      if (std::fabs(dy) > outer) continue;
      const double half = std::sqrt(outer * outer - dy * dy);
      leftFirsts[count] = column(circle.x - half);
      rightEnds[count] = column(circle.x + half);
      if (std::fabs(dy) < inner) {
        const double hole = std::sqrt(inner * inner - dy * dy);
        leftEnds[count] = column(circle.x - hole);
        rightFirsts[count] = column(circle.x + hole);
      } else {
        leftEnds[count] = rightFirsts[count] =
            std::clamp(centre, leftFirsts[count], rightEnds[count]);
      }
    }
    const auto at = static_cast<int32_t>(pixelRow);
    AddPieces(plane, at, leftFirsts, leftEnds, count);
    AddPieces(plane, at, rightFirsts, rightEnds, count);
  }
}

void Raster::Wire(const ScriptWire& wire) {
  if (wire.layer < 0 || wire.layer > kLastLayer) return;
  const int plane = planeOfLayer_[static_cast<std::size_t>(wire.layer)];
  if (plane < 0) return;
  // In pixels from the top left corner.
  auto pixel = [&](ScriptPoint point) -> ScriptPoint {
    return {(point.x - geometry_.left) / geometry_.pixelWidth,
            (geometry_.top - point.y) / geometry_.pixelHeight};
  };
  const double halfX = wire.width / 2 / geometry_.pixelWidth;
  const double halfY = wire.width / 2 / geometry_.pixelHeight;
  for (std::size_t k = 1; k < wire.points.size(); ++k)
    Segment(plane, pixel(wire.points[k - 1]), pixel(wire.points[k]), halfX, halfY);
}

// The pixels whose centres lie within half the width of the segment, row
// by row, and where none does (a hairline) the pixel the line passes
// through, and the pixels of its ends; indices beyond the picture's edge are taken in to the edge,
// so that a line along the border is drawn on its outermost pixels.
void Raster::Segment(int plane, ScriptPoint from, ScriptPoint to, double halfX, double halfY) {
  if (!(std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(to.x) &&
        std::isfinite(to.y) && std::isfinite(halfX) && std::isfinite(halfY)))
    return;
  if (from.y > to.y) std::swap(from, to);
  // The indices whose centres lie in [low, high), or the one holding `low`,
  // kept inside 0..count-1.
  auto indices = [](double low, double high, int32_t count) {
    const double most = static_cast<double>(count - 1);
    double first = std::ceil(low - 0.5), last = std::ceil(high - 0.5) - 1;
    if (last < first) first = last = std::floor(low);
    return std::pair<int32_t, int32_t>(static_cast<int32_t>(std::clamp(first, 0.0, most)),
                                       static_cast<int32_t>(std::clamp(last, 0.0, most)));
  };
  const auto [firstRow, lastRow] = indices(from.y - halfY, to.y + halfY, geometry_.height);
  const double dy = to.y - from.y;
  for (int32_t row = std::max(firstRow, bandFirst_); row <= std::min(lastRow, bandEnd_ - 1);
       ++row) {
    // The part of the segment that passes through the row, widened by half
    // the line's width.
    const double top = std::clamp(row - halfY, from.y, to.y);
    const double bottom = std::clamp(row + 1 + halfY, from.y, to.y);
    double left = from.x, right = to.x;
    if (dy > 0) {
      left = from.x + (to.x - from.x) * (top - from.y) / dy;
      right = from.x + (to.x - from.x) * (bottom - from.y) / dy;
    }
    if (left > right) std::swap(left, right);
    const auto [first, last] = indices(left - halfX, right + halfX, geometry_.width);
    FillFull(plane, row, first, int64_t{last} + 1);
  }
  // The pixels of the ends too, so that the corners of an outline close.
  for (const ScriptPoint end : {from, to}) {
    const int32_t row = indices(end.y, end.y, geometry_.height).first;
    const int32_t column = indices(end.x, end.x, geometry_.width).first;
    if (row >= bandFirst_ && row < bandEnd_) FillFull(plane, row, column, int64_t{column} + 1);
  }
}

// Calls run(first, end) for each run of pixels of row `row` that are
// alike in every plane; rowCells_ points at the row meanwhile.
template <typename Run>
void Raster::ForEachRun(int32_t row, Run run) {
  Settle();
  const auto width = static_cast<std::size_t>(geometry_.width);
  rowCells_ = cells_ + static_cast<std::size_t>(row - bandFirst_) * inks_.size() * width;
  uint8_t* changes = changes_.data();
  std::memset(changes, 0, width);
  for (std::size_t plane = 0; plane < inks_.size(); ++plane) {
    const uint8_t* cells = rowCells_ + plane * width;
    for (std::size_t x = 1; x < width; ++x)
      changes[x] |= static_cast<uint8_t>(cells[x] != cells[x - 1]);
  }
  std::size_t first = 0;
  for (std::size_t x = 1; x <= width; ++x) {
    // Eight pixels at a time where nothing changes.
    while (x + 8 <= width) {
      uint64_t word;
      std::memcpy(&word, changes + x, sizeof word);
      if (word != 0) break;
      x += 8;
    }
    if (x < width && changes[x] == 0) continue;
    run(static_cast<int32_t>(first), static_cast<int32_t>(x));
    first = x;
  }
}

// The key of the pixel whose plane counts are counts[0], counts[stride], ...
uint64_t Raster::Key(const Levels& way, const uint8_t* counts, std::size_t stride) const {
  uint64_t key = 0;
  for (std::size_t plane = 0; plane < inks_.size(); ++plane)
    key = (key << way.bitsPerPlane) | way.levelOf[counts[plane * stride]];
  return key;
}

uint64_t Raster::Key(const Levels& way, int32_t column) const {
  return Key(way, rowCells_ + column, static_cast<std::size_t>(geometry_.width));
}

Rgb Raster::Compose(const Levels& way, uint64_t key) const {
  double r = kBackground.r, g = kBackground.g, b = kBackground.b;
  const uint64_t mask = (uint64_t{1} << way.bitsPerPlane) - 1;
  for (std::size_t plane = 0; plane < inks_.size(); ++plane) {
    const int shift = static_cast<int>(inks_.size() - 1 - plane) * way.bitsPerPlane;
    const double cover = static_cast<double>((key >> shift) & mask) / (way.levels - 1);
    r += (inks_[plane].r - r) * cover;
    g += (inks_[plane].g - g) * cover;
    b += (inks_[plane].b - b) * cover;
  }
  return {static_cast<uint8_t>(std::lround(r)), static_cast<uint8_t>(std::lround(g)),
          static_cast<uint8_t>(std::lround(b))};
}

// Gives the pixel's colour an index in `way`'s palette; a palette past
// 256 colours rules that way out.
void Raster::Collect(Levels& way, uint64_t key) {
  if (way.indexOfKey.count(key) != 0) return;
  if (noteKeys_) way.met.push_back(key);
  const Rgb color = Compose(way, key);
  auto found = std::find(way.palette.begin(), way.palette.end(), color);
  if (found == way.palette.end()) {
    if (way.palette.size() == kMostColors) {
      way.fits = false;
      way.indexOfKey.clear();
      return;
    }
    way.palette.push_back(color);
    found = way.palette.end() - 1;
  }
  way.indexOfKey[key] = static_cast<uint8_t>(found - way.palette.begin());
}

void Raster::CollectColors() {
  for (int32_t row = bandFirst_; row < bandEnd_; ++row) {
    if (keeping_ && static_cast<std::size_t>(row) + 1 != keptRowStarts_.size()) keeping_ = false;
    ForEachRun(row, [&](int32_t first, int32_t) {
      for (Levels& way : candidates_)
        if (way.fits) Collect(way, Key(way, first));
      if (keeping_) Keep(first);
    });
    if (keeping_) keptRowStarts_.push_back(keptFirsts_.size());
  }
  if (!keeping_) {
    keptFirsts_ = {};
    keptCounts_ = {};
    keptRowStarts_ = {};
  }
}

Raster::BandColors Raster::TakeBandColors(bool keep, int64_t room, std::atomic<int64_t>& taken) {
  BandColors band;
  band.first = bandFirst_;
  band.end = bandEnd_;
  band.kept = keep;
  const std::size_t planes = inks_.size();
  const auto width = static_cast<std::size_t>(geometry_.width);
  // Room for the runs is counted as it grows, before it is taken: by
  // doubling, at most the band's pixels.
  const std::size_t mostRuns = width * static_cast<std::size_t>(bandEnd_ - bandFirst_);
  int64_t counted = 0;
  auto drop = [&] {
    band.kept = false;
    band.firsts = {};
    band.counts = {};
    band.runsOfRow = {};
    taken -= counted;
    counted = 0;
  };
  noteKeys_ = true;
  for (Levels& way : candidates_) way.met.clear();
  for (int32_t row = bandFirst_; row < bandEnd_; ++row) {
    const std::size_t before = band.firsts.size();
    ForEachRun(row, [&](int32_t first, int32_t) {
      for (Levels& way : candidates_)
        if (way.fits) Collect(way, Key(way, first));
      if (!band.kept) return;
      if (band.firsts.size() == band.firsts.capacity()) {
        const std::size_t runs =
            std::min(mostRuns, std::max<std::size_t>(64, 2 * band.firsts.size()));
        const auto bytes =
            static_cast<int64_t>((runs - band.firsts.size()) * (sizeof(int32_t) + planes));
        if (taken.fetch_add(bytes) + bytes > room) {
          taken -= bytes;
          return drop();
        }
        counted += bytes;
        band.firsts.reserve(runs);
        band.counts.reserve(runs * planes);
      }
      band.firsts.push_back(first);
      for (std::size_t plane = 0; plane < planes; ++plane)
        band.counts.push_back(rowCells_[plane * width + static_cast<std::size_t>(first)]);
    });
    if (band.kept) band.runsOfRow.push_back(static_cast<uint32_t>(band.firsts.size() - before));
  }
  noteKeys_ = false;
  for (Levels& way : candidates_) {
    band.keys.push_back(std::move(way.met));
    band.fits.push_back(way.fits);
    way.met = {};
  }
  return band;
}

void Raster::AddBands(std::vector<BandColors>& bands) {
  if (keeping_) {
    std::size_t runs = keptFirsts_.size();
    for (const BandColors& band : bands) runs += band.firsts.size();
    // At once, so that the runs are not copied as they grow.
    keptFirsts_.reserve(runs);
    keptCounts_.reserve(runs * inks_.size());
  }
  for (BandColors& band : bands) {
    AddBand(band);
    band = {};
  }
}

void Raster::AddBand(BandColors& band) {
  for (std::size_t k = 0; k < candidates_.size(); ++k) {
    Levels& way = candidates_[k];
    if (!way.fits) continue;
    for (const uint64_t key : band.keys[k]) {
      Collect(way, key);
      if (!way.fits) break;
    }
    // A band that had more colours than a way allows has them here too.
    if (!band.fits[k] && way.fits) {
      way.fits = false;
      way.indexOfKey.clear();
    }
  }
  const std::size_t planes = inks_.size();
  if (keeping_ &&
      (!band.kept || static_cast<std::size_t>(band.first) + 1 != keptRowStarts_.size() ||
       static_cast<double>(keptFirsts_.size() + band.firsts.size()) *
                   static_cast<double>(sizeof(int32_t) + planes) +
               static_cast<double>(geometry_.height + 1) * sizeof(std::size_t) >
           static_cast<double>(keptBudget_)))
    keeping_ = false;
  if (!keeping_) {
    keptFirsts_ = {};
    keptCounts_ = {};
    keptRowStarts_ = {};
    return;
  }
  keptFirsts_.insert(keptFirsts_.end(), band.firsts.begin(), band.firsts.end());
  keptCounts_.insert(keptCounts_.end(), band.counts.begin(), band.counts.end());
  keptRowStarts_.reserve(static_cast<std::size_t>(geometry_.height) + 1);
  for (const uint32_t runs : band.runsOfRow) keptRowStarts_.push_back(keptRowStarts_.back() + runs);
}

int64_t Raster::RoomForBandRuns() const {
  if (!keeping_) return 0;
  const auto taken =
      static_cast<int64_t>(keptFirsts_.size() * sizeof(int32_t) + keptCounts_.size() +
                           (static_cast<std::size_t>(geometry_.height) + 1) * sizeof(std::size_t));
  return std::max<int64_t>(0, (keptBudget_ - taken) / 2);
}

void Raster::KeepRows(int64_t budget) {
  keeping_ = bandFirst_ == 0 && keptRowStarts_.empty();
  keptBudget_ = budget;
  if (keeping_) keptRowStarts_.push_back(0);
}

bool Raster::RowsKept() const {
  return keeping_ && keptRowStarts_.size() == static_cast<std::size_t>(geometry_.height) + 1;
}

// Keeps the run of the row being read from `first` on; once the kept runs
// would grow beyond their budget, none is kept.
void Raster::Keep(int32_t first) {
  const std::size_t planes = inks_.size();
  if (keptFirsts_.size() == keptFirsts_.capacity()) {
    const std::size_t runs = std::max<std::size_t>(1024, 2 * keptFirsts_.size());
    if (static_cast<double>(runs) * static_cast<double>(sizeof(int32_t) + planes) +
            static_cast<double>(geometry_.height + 1) * sizeof(std::size_t) >
        static_cast<double>(keptBudget_)) {
      keeping_ = false;  // freed at the band's end
      return;
    }
    keptFirsts_.reserve(runs);
    keptCounts_.reserve(runs * planes);
    keptRowStarts_.reserve(static_cast<std::size_t>(geometry_.height) + 1);
  }
  keptFirsts_.push_back(first);
  const auto width = static_cast<std::size_t>(geometry_.width);
  for (std::size_t plane = 0; plane < planes; ++plane)
    keptCounts_.push_back(rowCells_[plane * width + static_cast<std::size_t>(first)]);
}

bool Raster::PaletteKnownBeforehand() const { return candidates_.front().levels == 2; }

const std::vector<Rgb>& Raster::ChoosePalette() {
  for (Levels& way : candidates_) {
    if (!way.fits) continue;
    chosen_ = &way;
    break;
  }
  return chosen_->palette;
}

const std::vector<Rgb>& Raster::MakePalette() {
  if (chosen_ == nullptr) {
    CollectColors();
    ChoosePalette();
  }
  return chosen_->palette;
}

// The chosen palette's index of the colour `key` gives.
uint8_t Raster::IndexOf(uint64_t key) {
  auto found = chosen_->indexOfKey.find(key);
  if (found == chosen_->indexOfKey.end() && chosen_->fits) {
    // A palette chosen without collecting: its colour is there already.
    Collect(*chosen_, key);
    found = chosen_->indexOfKey.find(key);
  }
  return found != chosen_->indexOfKey.end() ? found->second : 0;
}

// The chosen palette's index of the colour `key` gives, where it was
// collected.
uint8_t Raster::CollectedIndexOf(uint64_t key) const {
  const auto found = chosen_->indexOfKey.find(key);
  return found != chosen_->indexOfKey.end() ? found->second : 0;
}

void Raster::IndexRow(int32_t row, uint8_t* indices) {
  if (RowsKept()) return KeptRow(row, indices);
  ForEachRun(row, [&](int32_t first, int32_t end) {
    std::memset(indices + first, IndexOf(Key(*chosen_, first)),
                static_cast<std::size_t>(end - first));
  });
}

void Raster::PackedKeptRow(int32_t row, int depth, uint8_t* packed) const {
  const int perByte = 8 / depth;
  const auto width = static_cast<std::size_t>(geometry_.width);
  const std::size_t rowBytes = (width * static_cast<std::size_t>(depth) + 7) / 8;
  packed[rowBytes - 1] = 0;
  const std::size_t planes = inks_.size();
  const std::size_t begin = keptRowStarts_[static_cast<std::size_t>(row)];
  const std::size_t end = keptRowStarts_[static_cast<std::size_t>(row) + 1];
  const unsigned mask = (1u << depth) - 1;
  for (std::size_t run = begin; run < end; ++run) {
    auto x = static_cast<std::size_t>(keptFirsts_[run]);
    const std::size_t last = run + 1 < end ? static_cast<std::size_t>(keptFirsts_[run + 1]) : width;
    // Every row was collected: the chosen palette has each run's colour.
    const unsigned index = CollectedIndexOf(Key(*chosen_, keptCounts_.data() + run * planes, 1));
    // The pixels before the first whole byte and after the last one by
    // one, the whole bytes between as the index repeated.
    auto pixel = [&](std::size_t at) {
      const int shift =
          (perByte - 1 - static_cast<int>(at % static_cast<std::size_t>(perByte))) * depth;
      uint8_t& byte = packed[at / static_cast<std::size_t>(perByte)];
      byte = static_cast<uint8_t>((byte & ~(mask << shift)) | (index << shift));
    };
    const auto per = static_cast<std::size_t>(perByte);
    for (; x < last && x % per != 0; ++x) pixel(x);
    const std::size_t wholeEnd = last / per * per;
    if (x < wholeEnd) {
      std::memset(packed + x / per, static_cast<int>(index * (0xFFu / mask)), (wholeEnd - x) / per);
      x = wholeEnd;
    }
    for (; x < last; ++x) pixel(x);
  }
}

void Raster::KeptRow(int32_t row, uint8_t* indices) {
  const std::size_t planes = inks_.size();
  const std::size_t begin = keptRowStarts_[static_cast<std::size_t>(row)];
  const std::size_t end = keptRowStarts_[static_cast<std::size_t>(row) + 1];
  for (std::size_t run = begin; run < end; ++run) {
    const int32_t first = keptFirsts_[run];
    const int32_t last = run + 1 < end ? keptFirsts_[run + 1] : geometry_.width;
    std::memset(indices + first, IndexOf(Key(*chosen_, keptCounts_.data() + run * planes, 1)),
                static_cast<std::size_t>(last - first));
  }
}

}  // namespace pixtrace
