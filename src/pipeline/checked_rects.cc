#include "pipeline/checked_rects.h"

#include "script/packed_rects.h"

namespace pixtrace {

void WriteCheckedPackedRow(RectLines& lines, ArtworkChecks* checks, const uint64_t* words,
                           int32_t width, int32_t row, std::vector<int32_t>& edges) {
  if (checks == nullptr || width <= 0 || !checks->TakesRuns()) {
    if (checks != nullptr) checks->AddPackedRow(row, words);
    WritePackedRowRects(lines, words, width, row);
    return;
  }
  // The lines go first here: checks that take the runs one at a time
  // allocate nothing, so they cannot fail after the row's lines.
  edges.clear();
  WritePackedRowRects(lines, words, width, row, edges);
  checks->AddPackedRow(row, words, edges);
}

}  // namespace pixtrace
