/*
 * Turns packed marks into pairs appended to the caller's list: a row's words go through RowChanges
 * and give (first column, column after the run), a column's words go through ColumnRows and give
 * each set row twice.
 */
#include "script/marked_pairs.h"

#include <algorithm>

namespace pixtrace {

void AppendMarkedPairs(const HandedLines& lines, std::size_t most,
                       std::vector<std::pair<int32_t, int32_t>>& pairs) {
  most = std::min(most, lines.count);
  pairs.reserve(pairs.size() + most);
  switch (lines.marks) {
    case HandedLines::Marks::none: return;
    case HandedLines::Marks::rowRuns: {
      // Words works from width - 1, so the width is tested first; a row 65 wide needs two words.
      if (lines.width <= 0 || lines.words.size() < RowChanges::Words(lines.width)) return;
      RowChanges changes(lines.words.data(), lines.width);
      int32_t start = 0, end = 0;
      for (std::size_t k = 0; k < most && changes.NextRun(start, end); ++k)
        pairs.emplace_back(start, end);
      return;
    }
    case HandedLines::Marks::columnRows: {
      if (lines.words.empty()) return;
      ColumnRows rows(lines.words.data(), lines.words.size(), 0, lines.words.front());
      int32_t row = 0;
      for (std::size_t k = 0; k < most && rows.Next(row); ++k) pairs.emplace_back(row, row);
      return;
    }
  }
}

}  // namespace pixtrace
