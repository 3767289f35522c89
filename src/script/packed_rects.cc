#include "script/packed_rects.h"

#include "script/marked_pairs.h"

namespace pixtrace {

void WritePackedRowRects(RectLines& lines, const uint64_t* marks, int32_t width,
                         int32_t rowNumber) {
  lines.StartRow(rowNumber);
  if (width <= 0) return;
  RowChanges changes(marks, width);
  lines.Runs([&](int32_t& start, int32_t& end) { return changes.NextRun(start, end); },
             {marks, RowChanges::Words(width), width});
}

}  // namespace pixtrace
