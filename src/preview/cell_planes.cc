#include "preview/cell_planes.h"

#include <algorithm>
#include <cmath>

namespace pixtrace {
namespace {

constexpr int kWordBits = 64;

// The first cell whose centre lies at or after `position` (in cells from
// the edge), kept inside 0..count: the raster's rule at one sample a pixel.
int64_t CellIndex(double position, int64_t count) {
  const double index = std::ceil(position - 0.5);
  if (!(index > 0)) return 0;
  if (index >= static_cast<double>(count)) return count;
  return static_cast<int64_t>(index);
}

// Whether `value` is a whole number within a thousandth, and which.
bool Whole(double value, int64_t& whole) {
  if (!std::isfinite(value) || std::fabs(value) > 1e9) return false;
  whole = std::llround(value);
  return std::fabs(value - static_cast<double>(whole)) < 1e-3;
}

}  // namespace

std::optional<CellOffset> CellOffsetOf(const RasterGeometry& geometry, const CellGrid& grid) {
  if (geometry.reduction != 1 || geometry.samples != 1) return std::nullopt;
  // Over the whole raster its pixels drift from the cells by less than a
  // thousandth of a cell.
  constexpr double kDrift = 1e-3;
  if (!(std::fabs(geometry.pixelWidth - grid.cellWidth) * geometry.width <
        kDrift * grid.cellWidth) ||
      !(std::fabs(geometry.pixelHeight - grid.cellHeight) * geometry.height <
        kDrift * grid.cellHeight))
    return std::nullopt;
  int64_t column = 0, row = 0;
  if (!Whole((geometry.left - grid.left) / grid.cellWidth, column) ||
      !Whole((grid.top - geometry.top) / grid.cellHeight, row))
    return std::nullopt;
  if (column < 0 || row < 0 || column + geometry.width > grid.width ||
      row + geometry.height > grid.height)
    return std::nullopt;
  return CellOffset{static_cast<int32_t>(column), static_cast<int32_t>(row)};
}

CellPlanes::CellPlanes(const CellGrid& grid, int64_t budget)
    : grid_(grid),
      budget_(budget),
      wordsPerRow_(static_cast<std::size_t>((std::max(grid.width, 0) + kWordBits - 1) / kWordBits)),
      planeOfLayer_(kLastLayer + 1, -1) {
  usable_ = grid.width > 0 && grid.height > 0 && grid.cellWidth > 0 && grid.cellHeight > 0;
}

// The row of the layer's plane, made when the layer's ink is first drawn;
// null when the planes are not usable or the new one is beyond the budget.
uint64_t* CellPlanes::PlaneRow(int layer, int32_t row) {
  if (!usable_ || layer < 0 || layer > kLastLayer) return nullptr;
  int8_t& index = planeOfLayer_[static_cast<std::size_t>(layer)];
  if (index < 0) {
    const Rgb ink = LayerColor(layer);
    auto found = std::find_if(planes_.begin(), planes_.end(),
                              [&](const Plane& plane) { return plane.ink == ink; });
    if (found == planes_.end()) {
      const auto words = wordsPerRow_ * static_cast<std::size_t>(grid_.height);
      if (static_cast<double>(planes_.size() + 1) * static_cast<double>(words) * 8 >
          static_cast<double>(budget_)) {
        usable_ = false;
        planes_.clear();
        return nullptr;
      }
      planes_.push_back({ink, std::vector<uint64_t>(words, 0)});
      found = planes_.end() - 1;
    }
    index = static_cast<int8_t>(found - planes_.begin());
  }
  return planes_[static_cast<std::size_t>(index)].words.data() +
         static_cast<std::size_t>(row) * wordsPerRow_;
}

void CellPlanes::Fill(uint64_t* row, int64_t first, int64_t end) {
  if (first >= end) return;
  const int64_t firstWord = first / kWordBits, lastWord = (end - 1) / kWordBits;
  const uint64_t firstMask = ~uint64_t{0} << (first % kWordBits);
  const uint64_t lastMask = ~uint64_t{0} >> (kWordBits - 1 - (end - 1) % kWordBits);
  if (firstWord == lastWord) {
    row[firstWord] |= firstMask & lastMask;
    return;
  }
  row[firstWord] |= firstMask;
  for (int64_t word = firstWord + 1; word < lastWord; ++word) row[word] = ~uint64_t{0};
  row[lastWord] |= lastMask;
}

void CellPlanes::Rect(const ScriptRect& rect) {
  if (!usable_) return;
  const double perUnitX = 1 / grid_.cellWidth, perUnitY = 1 / grid_.cellHeight;
  const int64_t x1 = CellIndex((rect.x1 - grid_.left) * perUnitX, grid_.width);
  const int64_t x2 = CellIndex((rect.x2 - grid_.left) * perUnitX, grid_.width);
  const int64_t y1 = CellIndex((grid_.top - rect.y2) * perUnitY, grid_.height);
  const int64_t y2 = CellIndex((grid_.top - rect.y1) * perUnitY, grid_.height);
  if (x1 >= x2 || y1 >= y2) return;
  for (int64_t row = y1; row < y2; ++row) {
    uint64_t* bits = PlaneRow(rect.layer, static_cast<int32_t>(row));
    if (bits == nullptr) return;
    Fill(bits, x1, x2);
  }
}

void CellPlanes::Circle(const ScriptCircle& circle) {
  if (!usable_) return;
  const double outer = OuterRadius(circle);
  if (PlaneRow(circle.layer, 0) == nullptr || !(outer > 0)) return;
  const double inner = circle.width > 0 ? std::max(0.0, circle.radius - circle.width / 2) : 0.0;
  const double perUnitX = 1 / grid_.cellWidth, perUnitY = 1 / grid_.cellHeight;
  const int64_t first = CellIndex((grid_.top - (circle.y + outer)) * perUnitY, grid_.height);
  const int64_t end = CellIndex((grid_.top - (circle.y - outer)) * perUnitY, grid_.height);
  auto column = [&](double x) { return CellIndex((x - grid_.left) * perUnitX, grid_.width); };
  const int64_t centre = column(circle.x);
  for (int64_t row = first; row < end; ++row) {
    const double dy = grid_.top - (static_cast<double>(row) + 0.5) / perUnitY - circle.y;
    if (std::fabs(dy) > outer) continue;
    const double half = std::sqrt(outer * outer - dy * dy);
    const int64_t leftFirst = column(circle.x - half);
    const int64_t rightEnd = column(circle.x + half);
    int64_t leftEnd = std::clamp(centre, leftFirst, rightEnd);
    int64_t rightFirst = leftEnd;
    if (std::fabs(dy) < inner) {
      const double hole = std::sqrt(inner * inner - dy * dy);
      leftEnd = column(circle.x - hole);
      rightFirst = column(circle.x + hole);
    }
    uint64_t* bits = PlaneRow(circle.layer, static_cast<int32_t>(row));
    Fill(bits, leftFirst, leftEnd);
    Fill(bits, rightFirst, rightEnd);
  }
}

void CellPlanes::Wire(const ScriptWire&) {
  usable_ = false;
  planes_.clear();
}

void CellPlanes::IndexRow(const std::vector<Rgb>& inks, CellOffset offset, int32_t row,
                          int32_t width, uint8_t* indices) const {
  std::fill(indices, indices + width, uint8_t{0});
  // The palette: the background, then each ink once that is not it.
  std::vector<Rgb> palette{kBackground};
  for (const Rgb& ink : inks)
    if (std::find(palette.begin(), palette.end(), ink) == palette.end()) palette.push_back(ink);
  for (const Rgb& ink : inks) {
    auto plane = std::find_if(planes_.begin(), planes_.end(),
                              [&](const Plane& drawn) { return drawn.ink == ink; });
    if (plane == planes_.end()) continue;
    const auto index =
        static_cast<uint8_t>(std::find(palette.begin(), palette.end(), ink) - palette.begin());
    const uint64_t* bits =
        plane->words.data() + static_cast<std::size_t>(offset.row + row) * wordsPerRow_;
    for (int32_t x = 0; x < width;) {
      const int64_t cell = int64_t{offset.column} + x;
      const uint64_t word = bits[cell / kWordBits] >> (cell % kWordBits);
      if (word == 0) {
        x += static_cast<int32_t>(kWordBits - cell % kWordBits);
        continue;
      }
      if (word & 1) indices[x] = index;
      ++x;
    }
  }
}

}  // namespace pixtrace
