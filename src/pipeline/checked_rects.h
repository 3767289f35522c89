#pragma once

#include <cstdint>
#include <vector>

#include "script/rect_lines.h"
#include "trace/artwork_checks.h"

namespace pixtrace {

// The RECT lines of rows of packed marks (WritePackedRowRects), one after
// another, and, where `checks` are given, the rows to the artwork's checks.
// Where the checks take a row's runs one at a time, they are handed the
// runs the lines found instead of finding them again; a row like the one
// before then takes its lines and its checks from those runs, with no scan
// of its words at all.
class CheckedPackedRows {
 public:
  // Row `row`, columns 0..width-1 of `words`; `likeTheLast`: its words are
  // those of the row given before it (row - 1).
  void Write(RectLines& lines, ArtworkChecks* checks, const uint64_t* words, int32_t width,
             int32_t row, bool likeTheLast);

 private:
  // Room for a row's runs, made before the first is recorded so that no
  // row's lines stop for memory halfway; false where it could not be had.
  bool HasRoom(int32_t width);

  std::vector<int32_t> edges_;   // the runs of row edgesRow_
  std::vector<int32_t> before_;  // those of the row before it, if recorded
  int32_t edgesRow_ = -1;
  bool noRoom_ = false;
};

}  // namespace pixtrace
