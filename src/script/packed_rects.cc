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

// The same lines, each run noted as it is found (a road of its own, so
// that the lines without a note stay as quick as they were).
void WritePackedRowRects(RectLines& lines, const uint64_t* marks, int32_t width, int32_t rowNumber,
                         std::vector<int32_t>& edges) {
  lines.StartRow(rowNumber);
  if (width <= 0) return;
  RowChanges changes(marks, width);
  lines.Runs(
      [&](int32_t& start, int32_t& end) {
        if (!changes.NextRun(start, end)) return false;
        edges.push_back(start);
        edges.push_back(end);
        return true;
      },
      {marks, RowChanges::Words(width), width});
}

void WriteRowRectsOfEdges(RectLines& lines, std::span<const int32_t> edges, int32_t rowNumber) {
  lines.StartRow(rowNumber);
  std::size_t next = 0;
  lines.Runs([&](int32_t& start, int32_t& end) {
    if (next + 1 >= edges.size()) return false;
    start = edges[next];
    end = edges[next + 1];
    next += 2;
    return true;
  });
}

}  // namespace pixtrace
