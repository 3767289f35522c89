#pragma once

#include <cstddef>
#include <span>

#include "base/run_error.h"
#include "bitmap/row_source.h"

namespace pixtrace {

// Reads the `size` bytes of one stored row in the pieces the file (or the
// decoding of a compressed one) hands over and gives each piece to `take` (which marks and counts
// it) before the next is read. So a file that ends inside the row (error 5, the code of an empty
// read) or fails there leaves the bytes before it marked and counted, as byte-by-byte reading does.
template <typename Take>
inline void ReadRowInPieces(RowSource& source, std::size_t size, Take&& take) {
  while (size > 0) {
    const std::span<const unsigned char> piece = ReadRowBytes(source, size);
    if (piece.empty()) RaiseRowsEnded(source);
    size -= piece.size();
    take(piece);
  }
}

}  // namespace pixtrace
