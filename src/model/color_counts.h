#pragma once

namespace pixtrace {

// How often each pixel value was read, in single precision: a counter that
// reached 16,777,216 no longer grows.
struct ColorCounts {
  static constexpr int kEntries = 257;
  float count[kEntries] = {};
};

}  // namespace pixtrace
