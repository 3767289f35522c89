#pragma once

#include <cstdint>
#include <vector>

#include "script/rect_lines.h"
#include "trace/artwork_checks.h"

namespace pixtrace {

// The RECT lines of a row of packed marks (WritePackedRowRects) and, where
// `checks` is given, the row to the artwork's checks. Where the checks take
// the row's runs one at a time, they are handed the runs the lines found
// (kept in the caller's `edges`) instead of finding them again.
void WriteCheckedPackedRow(RectLines& lines, ArtworkChecks* checks, const uint64_t* words,
                           int32_t width, int32_t row, std::vector<int32_t>& edges);

}  // namespace pixtrace
