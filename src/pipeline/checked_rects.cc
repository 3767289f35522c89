#include "pipeline/checked_rects.h"

#include "script/packed_rects.h"

namespace pixtrace {

void CheckedPackedRows::Write(RectLines& lines, ArtworkChecks* checks, const uint64_t* words,
                              int32_t width, int32_t row, bool likeTheLast) {
  if (checks != nullptr && likeTheLast && edgesRow_ == row - 1 && edgesRow_ > 0) {
    WriteRowRectsOfEdges(lines, edges_, row);
    checks->AddPackedRowAgain(row);
    edgesRow_ = row;
    return;
  }
  edgesRow_ = -1;
  if (checks == nullptr || width <= 0 || !checks->TakesRuns()) {
    if (checks != nullptr) checks->AddPackedRow(row, words);
    WritePackedRowRects(lines, words, width, row);
    return;
  }
  // The lines go first here: checks that take the runs one at a time
  // allocate nothing, so they cannot fail after the row's lines.
  edges_.clear();
  WritePackedRowRects(lines, words, width, row, edges_);
  checks->AddPackedRow(row, words, edges_);
  edgesRow_ = row;
}

}  // namespace pixtrace
