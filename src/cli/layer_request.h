#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/selection.h"

namespace pixtrace {

// Which pixels a --draw puts on its layers: a value as --value takes it,
// or the pixels darker than the run's threshold, or the others.
struct DrawSelection {
  enum class Kind { value, dark, light };
  Kind kind = Kind::value;
  ValueChoice value;  // Kind::value
  std::string text;   // as given
};

// --draw SELECTION=LAYERS
struct DrawRequest {
  DrawSelection selection;
  std::vector<int16_t> layers;
};

// --grow LAYER=AMOUNT: a distance in mm, negative to shrink.
struct GrowRequest {
  int16_t layer = 0;
  double millimetres = 0;
  std::string amount;  // as given, for the summary
};

}  // namespace pixtrace
