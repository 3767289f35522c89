#include "script/field_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "model/run_settings.h"
#include "text/number_format.h"

namespace pixtrace {

void FieldTable::Use(float scale, double shift) {
  // Compared by bits: 0 and -0, or two NaNs, are kept apart.
  const auto bits = std::bit_cast<uint32_t>(scale);
  if (used_ && bits == scaleBits_ && shift == shift_) return;
  entries_.clear();
  wide_.clear();
  scale_ = scale;
  scaleBits_ = bits;
  shift_ = shift;
  used_ = true;
}

void FieldTable::Reserve(int32_t lastIndex) {
  if (lastIndex < 0) return;
  entries_.reserve(static_cast<std::size_t>(std::min(lastIndex, kLastIndex)) + 1);
}

int FieldTable::Fill(char* out, int32_t index) {
  const double value = value_(index, scale_);
  const int size = AppendCoordField(out, Shifted(value, shift_));
  if (CoordFieldMarked(out, size)) marked_ = true;
  if (index < 0 || index > kLastIndex || size >= static_cast<int>(sizeof(WideEntry::text))) {
    return size;  // not kept
  }
  const auto at = static_cast<std::size_t>(index);
  if (at >= entries_.size()) {
    // Grows with the largest index seen, so a small picture keeps a small table.
    std::size_t grown =
        std::max(at + 1, std::min<std::size_t>(2 * entries_.size(), kLastIndex + 1));
    // Within the room reserved it grows in place.
    if (at < entries_.capacity()) grown = std::min(grown, entries_.capacity());
    entries_.resize(grown, Entry{});
  }
  Entry& entry = entries_[at];
  if (size <= static_cast<int>(sizeof(Entry::text))) {
    std::copy(out, out + size, entry.text);
    entry.size = static_cast<unsigned char>(size);
    return size;
  }
  if (at >= wide_.size()) wide_.resize(at + 1, WideEntry{});
  WideEntry& wide = wide_[at];
  std::copy(out, out + size, wide.text);
  wide.size = static_cast<unsigned char>(size);
  entry.size = kWide;
  return size;
}

}  // namespace pixtrace
