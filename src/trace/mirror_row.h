#pragma once

#include <cstdint>
#include <span>

namespace pixtrace {

// Mirrors a packed row (packed_row.h) of `width` cells left to right in
// place: the cell of column c goes to column width - 1 - c. The row holds
// WordsForColumns(width) words or more; the words beyond stay 0.
void MirrorRow(std::span<uint64_t> row, int32_t width);

}  // namespace pixtrace
