/*
 * Fills buffers from, or skips over, a file that hands out its bytes in pieces, and words the
 * faults for a file that ends too early.
 */
#include "picture/picture_input.h"

#include <algorithm>
#include <cstring>

#include "picture/picture_fault.h"

namespace pixtrace {

void RaiseEndInside(const char* part) {
  RaisePictureFault(std::string("the file ends inside its ") + part + " (truncated?)");
}

void RaiseEndInsideRow(int64_t row, int64_t rows) {
  RaisePictureFault("the file ends inside row " + std::to_string(row) + " of " +
                    std::to_string(rows));
}

void PictureInput::ReadExactly(unsigned char* out, std::size_t size, const char* part) {
  if (!ReadAll(out, size)) RaiseEndInside(part);
}

bool PictureInput::ReadAll(unsigned char* out, std::size_t size) {
  // A piece may be shorter than asked for, so the loop asks again for the rest. On false, `out`
  // may already be partly written.
  while (size > 0) {
    const std::span<const unsigned char> piece = file_.ReadBytes(size);
    if (piece.empty()) return false;
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
    size -= piece.size();
  }
  return true;
}

void PictureInput::Skip(int64_t count, const char* part) {
  while (count > 0) {
    // Skips at most 1 MiB at a time: 3000000 bytes take at least three reads, the last for 902848.
    const std::span<const unsigned char> piece =
        file_.ReadBytes(static_cast<std::size_t>(std::min<int64_t>(count, 1 << 20)));
    if (piece.empty()) RaiseEndInside(part);
    count -= static_cast<int64_t>(piece.size());
  }
}

}  // namespace pixtrace
