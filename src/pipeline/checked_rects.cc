#include "pipeline/checked_rects.h"

#include <new>
#include <optional>
#include <span>

#include "script/packed_rects.h"

namespace pixtrace {

void CheckedPackedRows::Write(RectLines& lines, ArtworkChecks* checks, const uint64_t* words,
                              int32_t width, int32_t row, bool likeTheLast) {
  const bool lastRecorded = edgesRow_ == row - 1 && edgesRow_ > 0;
  if (checks != nullptr && likeTheLast && lastRecorded) {
    WriteRowRectsOfEdges(lines, edges_, row);
    checks->AddPackedRowAgain(row);
    edgesRow_ = row;
    return;
  }
  edgesRow_ = -1;
  if (checks == nullptr || width <= 0 || !checks->TakesRuns() || !HasRoom(width)) {
    if (checks != nullptr) checks->AddPackedRow(row, words);
    WritePackedRowRects(lines, words, width, row);
    return;
  }
  // The lines go first here: checks that take the runs one at a time
  // allocate nothing, so they cannot fail after the row's lines.
  edges_.swap(before_);
  edges_.clear();
  WritePackedRowRects(lines, words, width, row, edges_);
  checks->AddPackedRow(
      row, words, edges_,
      lastRecorded ? std::optional<std::span<const int32_t>>(before_) : std::nullopt);
  edgesRow_ = row;
}

bool CheckedPackedRows::HasRoom(int32_t width) {
  if (noRoom_) return false;
  // A row of `width` columns has at most width + 1 edges.
  const auto most = static_cast<std::size_t>(width) + 2;
  if (edges_.capacity() >= most && before_.capacity() >= most) return true;
  try {
    edges_.reserve(most);
    before_.reserve(most);
    return true;
  } catch (const std::bad_alloc&) {
    noRoom_ = true;
    return false;
  }
}

}  // namespace pixtrace
