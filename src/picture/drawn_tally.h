#pragma once

#include <cstdint>

#include "picture/selection.h"

namespace pixtrace {

// What the rows handed to the pixel phase held: the pixels drawn of all,
// and every pixel by its brightness (for saying what a picture holds when
// nothing is drawn). Each pixel inside the width is counted once.
struct DrawnTally {
  int64_t drawn = 0;
  int64_t pixels = 0;
  Histogram brightness{};
};

}  // namespace pixtrace
