#include "preview/cell_planes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "preview/png_writer.h"

namespace pixtrace {
namespace {

constexpr int kWordBits = 64;

// The first cell whose centre lies at or after `position` (in cells from
// the edge), kept inside 0..count: the raster's rule at one sample a pixel.
// (std::ceil by a truncation, which costs less where it is not inlined.)
int64_t CellIndex(double position, int64_t count) {
  const double index = position - 0.5;
  if (!(index > 0)) return 0;
  if (index >= static_cast<double>(count)) return count;
  const auto whole = static_cast<int64_t>(index);
  return std::min(count, whole + (static_cast<double>(whole) < index ? 1 : 0));
}

// The bits of a byte in reverse order: a plane keeps cell x at bit x,
// a PNG row its first pixel in the high bit.
constexpr std::array<uint8_t, 256> MakeReversed() {
  std::array<uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    for (int bit = 0; bit < 8; ++bit)
      if ((byte >> bit) & 1)
        table[static_cast<std::size_t>(byte)] |= static_cast<uint8_t>(0x80 >> bit);
  return table;
}
constexpr std::array<uint8_t, 256> kReversed = MakeReversed();

// Four pixels of two bits as a PNG byte, from the high bits of the four
// (the high nibble, pixel p at bit p) and their low bits (the low nibble).
constexpr std::array<uint8_t, 256> MakeTwoBits() {
  std::array<uint8_t, 256> table{};
  for (int nibbles = 0; nibbles < 256; ++nibbles)
    for (int p = 0; p < 4; ++p) {
      const int pixel = (((nibbles >> (4 + p)) & 1) << 1) | ((nibbles >> p) & 1);
      table[static_cast<std::size_t>(nibbles)] |= static_cast<uint8_t>(pixel << (6 - 2 * p));
    }
  return table;
}
constexpr std::array<uint8_t, 256> kTwoBits = MakeTwoBits();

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

CellGrid GridOf(const RasterGeometry& geometry) {
  return {geometry.left,
          geometry.top,
          geometry.pixelWidth,
          geometry.pixelHeight,
          geometry.width,
          geometry.height,
          0};
}

int64_t PlaneBytes(const CellGrid& grid, std::size_t inks) {
  const int64_t words = (int64_t{std::max(grid.width, 0)} + kWordBits - 1) / kWordBits;
  return words * 8 * std::max(grid.height, 0) * static_cast<int64_t>(inks);
}

CellPlanes::CellPlanes(const CellGrid& grid, int64_t budget)
    : grid_(grid),
      budget_(budget),
      perUnitX_(1 / grid.cellWidth),
      perUnitY_(1 / grid.cellHeight),
      wordsPerRow_(
          static_cast<std::size_t>((std::max(grid.width, 0) + kWordBits - 1) / kWordBits)) {
  usable_ = grid.width > 0 && grid.height > 0 && grid.cellWidth > 0 && grid.cellHeight > 0;
  for (std::atomic<int8_t>& index : planeOfLayer_) index.store(-1, std::memory_order_relaxed);
  planes_.reserve(kLastLayer + 1);
}

void CellPlanes::Unusable() {
  usable_ = false;
  if (!shared_) planes_.clear();
}

void CellPlanes::Release() {
  if (!Usable()) planes_ = {};
}

// The row of the layer's plane, made when the layer's ink is first drawn;
// null when the planes are not usable or the new one is beyond the budget.
uint64_t* CellPlanes::PlaneRow(int layer, int32_t row) {
  if (!Usable() || layer < 0 || layer > kLastLayer) return nullptr;
  int index = planeOfLayer_[static_cast<std::size_t>(layer)].load(std::memory_order_acquire);
  if (index < 0 && (index = MakePlane(layer)) < 0) return nullptr;
  return planes_[static_cast<std::size_t>(index)].words.data() +
         static_cast<std::size_t>(row) * wordsPerRow_;
}

// The index of the layer's plane, made (or found, that of its ink) under
// the lock; -1 where the new one is beyond the budget.
int CellPlanes::MakePlane(int layer) {
  const std::lock_guard lock(making_);
  std::atomic<int8_t>& index = planeOfLayer_[static_cast<std::size_t>(layer)];
  if (index.load(std::memory_order_relaxed) >= 0) return index.load(std::memory_order_relaxed);
  if (!Usable()) return -1;
  const int found = PlaneOfInk(LayerColor(layer));
  if (found < 0) return -1;
  index.store(static_cast<int8_t>(found), std::memory_order_release);
  return found;
}

int CellPlanes::PlaneOfInk(const Rgb& ink) {
  auto found = std::find_if(planes_.begin(), planes_.end(),
                            [&](const Plane& plane) { return plane.ink == ink; });
  if (found == planes_.end()) {
    const auto words = wordsPerRow_ * static_cast<std::size_t>(grid_.height);
    if (static_cast<double>(planes_.size() + 1) * static_cast<double>(words) * 8 >
        static_cast<double>(budget_)) {
      Unusable();
      return -1;
    }
    planes_.push_back({ink, std::vector<uint64_t>(words, 0)});
    found = planes_.end() - 1;
  }
  return static_cast<int>(found - planes_.begin());
}

void CellPlanes::Add(const CellPlanes& other) {
  if (!other.Usable()) Unusable();
  for (const Plane& plane : other.planes_) {
    if (!Usable()) return;
    const int index = PlaneOfInk(plane.ink);
    if (index < 0) return;
    std::vector<uint64_t>& words = planes_[static_cast<std::size_t>(index)].words;
    for (std::size_t k = 0; k < words.size(); ++k) words[k] |= plane.words[k];
  }
}

void CellPlanes::Fill(uint64_t* row, int64_t first, int64_t end) {
  if (first >= end) return;
  const int64_t firstWord = first / kWordBits, lastWord = (end - 1) / kWordBits;
  const uint64_t firstMask = ~uint64_t{0} << (first % kWordBits);
  const uint64_t lastMask = ~uint64_t{0} >> (kWordBits - 1 - (end - 1) % kWordBits);
  if (shared_) {
    // Another thread may set other cells of these words meanwhile.
    const auto set = [](uint64_t& word, uint64_t bits) {
      std::atomic_ref<uint64_t>(word).fetch_or(bits, std::memory_order_relaxed);
    };
    if (firstWord == lastWord) return set(row[firstWord], firstMask & lastMask);
    set(row[firstWord], firstMask);
    for (int64_t word = firstWord + 1; word < lastWord; ++word)
      std::atomic_ref<uint64_t>(row[word]).store(~uint64_t{0}, std::memory_order_relaxed);
    return set(row[lastWord], lastMask);
  }
  if (firstWord == lastWord) {
    row[firstWord] |= firstMask & lastMask;
    return;
  }
  row[firstWord] |= firstMask;
  for (int64_t word = firstWord + 1; word < lastWord; ++word) row[word] = ~uint64_t{0};
  row[lastWord] |= lastMask;
}

void CellPlanes::Rect(const ScriptRect& rect) {
  if (!Usable()) return;
  const double perUnitX = perUnitX_, perUnitY = perUnitY_;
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
  if (!Usable()) return;
  const double outer = OuterRadius(circle);
  if (PlaneRow(circle.layer, 0) == nullptr || !(outer > 0)) return;
  const double inner = circle.width > 0 ? std::max(0.0, circle.radius - circle.width / 2) : 0.0;
  const double perUnitX = perUnitX_, perUnitY = perUnitY_;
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
    // Null where another reading made the planes unusable meanwhile.
    uint64_t* bits = PlaneRow(circle.layer, static_cast<int32_t>(row));
    if (bits == nullptr) return;
    // Without a hole in this row the two halves meet: one fill (with its
    // atomic ORs) sets the same cells.
    if (rightFirst == leftEnd) {
      Fill(bits, leftFirst, rightEnd);
      continue;
    }
    Fill(bits, leftFirst, leftEnd);
    Fill(bits, rightFirst, rightEnd);
  }
}

void CellPlanes::Wire(const ScriptWire&) { Unusable(); }

std::vector<Rgb> CellPlanes::PaletteOf(const std::vector<Rgb>& inks) {
  std::vector<Rgb> palette{kBackground};
  for (const Rgb& ink : inks)
    if (std::find(palette.begin(), palette.end(), ink) == palette.end()) palette.push_back(ink);
  return palette;
}

namespace {

// The 64 bits of a plane's row of `words` words from cell `first` on.
uint64_t BitsOfRowFrom(const uint64_t* row, std::size_t words, int64_t first) {
  const auto word = static_cast<std::size_t>(first / kWordBits);
  const int shift = static_cast<int>(first % kWordBits);
  uint64_t bits = row[word] >> shift;
  if (shift > 0 && word + 1 < words) bits |= row[word + 1] << (kWordBits - shift);
  return bits;
}

// A plane's row and its colour's index.
struct InkRow {
  const uint64_t* bits;
  unsigned index;
};

// Packs `width` pixels from cell `column` on of the `inks`' rows (of
// `words` words) at `Depth` bits a pixel into `packed`, already cleared:
// the depth fixed, so that each pixel's index bits stay in registers.
template <int Depth>
void PackInks(const std::vector<InkRow>& inks, std::size_t words, int64_t column, int32_t width,
              uint8_t* packed) {
  const int64_t rowBytes = (int64_t{width} * Depth + 7) / 8;
  for (int64_t x = 0; x < width; x += kWordBits) {
    // The indices of 64 pixels as `Depth` planes of bits, bit k of each.
    uint64_t value[Depth] = {};
    const uint64_t inside =
        width - x >= kWordBits ? ~uint64_t{0} : (uint64_t{1} << (width - x)) - 1;
    bool any = false;
    for (const InkRow& ink : inks) {
      const uint64_t covered = BitsOfRowFrom(ink.bits, words, column + x) & inside;
      if (covered == 0) continue;
      any = true;
      for (int k = 0; k < Depth; ++k)
        value[k] = (value[k] & ~covered) | (((ink.index >> k) & 1) != 0 ? covered : 0);
    }
    if (!any) continue;
    uint8_t* out = packed + x * Depth / 8;
    const int64_t room = rowBytes - x * Depth / 8;
    if constexpr (Depth == 1) {
      for (int64_t j = 0; j < 8 && j < room; ++j) out[j] = kReversed[(value[0] >> (8 * j)) & 0xFF];
    } else if constexpr (Depth == 2) {
      for (int64_t j = 0; j < 16 && j < room; ++j)
        out[j] = kTwoBits[(((value[1] >> (4 * j)) & 0xF) << 4) | ((value[0] >> (4 * j)) & 0xF)];
    } else {
      for (int p = 0; p < kWordBits && x + p < width; ++p) {
        unsigned index = 0;
        for (int k = 0; k < Depth; ++k) index |= static_cast<unsigned>((value[k] >> p) & 1) << k;
        if constexpr (Depth == 8) {
          out[p] = static_cast<uint8_t>(index);
        } else {
          out[p / 2] |= static_cast<uint8_t>(p % 2 == 0 ? index << 4 : index);
        }
      }
    }
  }
}

}  // namespace

uint64_t CellPlanes::BitsFrom(const uint64_t* row, int64_t first) const {
  return BitsOfRowFrom(row, wordsPerRow_, first);
}

void CellPlanes::PackedRow(const std::vector<Rgb>& inks, CellOffset offset, int32_t row,
                           int32_t width, uint8_t* packed) const {
  const std::vector<Rgb> palette = PaletteOf(inks);
  const int depth = PngBitDepth(palette.size());
  // The planes in the inks' order, each with its colour's index.
  std::vector<InkRow> layers;
  for (const Rgb& ink : inks) {
    auto plane = std::find_if(planes_.begin(), planes_.end(),
                              [&](const Plane& drawn) { return drawn.ink == ink; });
    if (plane == planes_.end()) continue;
    layers.push_back(
        {plane->words.data() + static_cast<std::size_t>(offset.row + row) * wordsPerRow_,
         static_cast<unsigned>(std::find(palette.begin(), palette.end(), ink) - palette.begin())});
  }
  const int64_t rowBytes = (int64_t{width} * depth + 7) / 8;
  std::fill(packed, packed + rowBytes, uint8_t{0});
  if (depth == 1) return PackInks<1>(layers, wordsPerRow_, offset.column, width, packed);
  if (depth == 2) return PackInks<2>(layers, wordsPerRow_, offset.column, width, packed);
  if (depth == 4) return PackInks<4>(layers, wordsPerRow_, offset.column, width, packed);
  PackInks<8>(layers, wordsPerRow_, offset.column, width, packed);
}

}  // namespace pixtrace
