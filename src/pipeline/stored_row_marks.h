#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "picture/selection.h"

namespace pixtrace {

// The drawn marks of a stored row of palette indices (1, 2, 4 or 8 bits a
// pixel, the first pixel in a byte's high-order bits) as a packed row
// (packed_row.h), a byte at a time through a table of what each byte's
// pixels mark, without a byte a pixel in between. Only for a rule by index.
class StoredRowMarks {
 public:
  StoredRowMarks(const DrawRule& rule, int bitsPerPixel);

  // `row` holds at least the bytes of `width` pixels, `marks` at least
  // WordsForColumns(width) words; the bits from the width on are cleared.
  void Pack(std::span<const unsigned char> row, int32_t width, std::span<uint64_t> marks) const;

 private:
  int bits_;
  // A byte's pixels' marks, its first pixel in the lowest bit.
  std::array<uint8_t, 256> marks_{};
};

}  // namespace pixtrace
