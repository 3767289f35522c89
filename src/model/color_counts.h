#pragma once

namespace pixtrace {

// How often each pixel value was read, in single precision: a counter that
// reached 16,777,216 no longer grows. Only the dialog's report shows them;
// where nothing will (`shown` false) the rows are read without counting.
struct ColorCounts {
  static constexpr int kEntries = 257;
  float count[kEntries] = {};
  bool shown = true;
};

}  // namespace pixtrace
