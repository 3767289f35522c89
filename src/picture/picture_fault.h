#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pixtrace {

// A picture that cannot be drawn: the reason in plain words, for the one
// line "pixtrace: FILE: reason".
// A refusal of the command line for this picture (a --value it cannot
// have) is a usage error.
class PictureFault : public std::runtime_error {
 public:
  explicit PictureFault(const std::string& reason, bool usage = false)
      : std::runtime_error(reason), usage_(usage) {}
  bool usage() const { return usage_; }

 private:
  bool usage_;
};

[[noreturn]] inline void RaisePictureFault(const std::string& reason) {
  throw PictureFault(reason);
}

// The largest side any picture may have.
inline constexpr int32_t kLargestSide = 32767;

// A header's size that no picture can be drawn at: none, or beyond the
// largest side.
inline void RefuseSizeOfHeader(int64_t width, int64_t height) {
  if (width < 1 || height < 1)
    RaisePictureFault("the header gives a size of " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels: a damaged header");
  if (width > kLargestSide || height > kLargestSide)
    RaisePictureFault("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels; at most 32767 a side can be drawn");
}

}  // namespace pixtrace
