#pragma once

#include <cstdint>

#include "model/color_counts.h"
#include "text/console.h"

namespace pixtrace {

// The line of the filter value, the table of the counts of the picture's
// `colorCount` values, the legend and the closing hints.
void ShowColorReport(Console& console, const ColorCounts& counts, int32_t colorCount,
                     int32_t filter);

}  // namespace pixtrace
