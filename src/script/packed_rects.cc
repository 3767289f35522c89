#include "script/packed_rects.h"

#include <algorithm>
#include <bit>

#include "base/word_blocks.h"

namespace pixtrace {

namespace {

// The first column from `from` on, before `end`, whose bit is `set`, or
// `end`.
// Inlined into its callers: the rows of a noisy picture are all short runs.
[[gnu::always_inline]] inline int32_t NextColumn(const uint64_t* marks, int32_t from, int32_t end,
                                                 bool set) {
  if (from >= end) return end;
  const uint64_t flip = set ? 0 : ~uint64_t{0};
  std::size_t w = static_cast<std::size_t>(from) / 64;
  uint64_t word = (marks[w] ^ flip) & (~uint64_t{0} << (from % 64));
  while (word == 0) {
    ++w;
    if (w * 64 >= static_cast<std::size_t>(end)) return end;
    word = marks[w] ^ flip;
    // Two words into a run: a long one's middle, passed a block of words at a time.
    while (word == 0 && (w + 1 + kWordBlock) * 64 <= static_cast<std::size_t>(end) &&
           BlockIsAll(marks + w + 1, flip))
      w += kWordBlock;
  }
  const auto column = static_cast<int64_t>(w * 64) + std::countr_zero(word);
  return static_cast<int32_t>(std::min<int64_t>(column, end));
}

}  // namespace

void WritePackedRowRects(RectLines& lines, const uint64_t* marks, int32_t width,
                         int32_t rowNumber) {
  lines.StartRow(rowNumber);
  int32_t x = NextColumn(marks, 0, width, true);
  lines.Runs([&](int32_t& start, int32_t& end) {
    if (x >= width) return false;
    start = x;
    end = NextColumn(marks, x + 1, width, false);  // the first column after the run, or width
    x = NextColumn(marks, end + 1, width, true);
    return true;
  });
}

}  // namespace pixtrace
