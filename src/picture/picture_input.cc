#include "picture/picture_input.h"

#include <algorithm>
#include <cstring>

#include "picture/picture_fault.h"

namespace pixtrace {

void RaiseEndInside(const char* part) {
  RaisePictureFault(std::string("the file ends inside its ") + part + " (truncated?)");
}

void PictureInput::ReadExactly(unsigned char* out, std::size_t size, const char* part) {
  while (size > 0) {
    const std::span<const unsigned char> piece = file_.ReadBytes(size);
    if (piece.empty()) RaiseEndInside(part);
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
    size -= piece.size();
  }
}

void PictureInput::Skip(int64_t count, const char* part) {
  while (count > 0) {
    const std::span<const unsigned char> piece =
        file_.ReadBytes(static_cast<std::size_t>(std::min<int64_t>(count, 1 << 20)));
    if (piece.empty()) RaiseEndInside(part);
    count -= static_cast<int64_t>(piece.size());
  }
}

}  // namespace pixtrace
