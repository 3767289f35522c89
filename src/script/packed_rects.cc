#include "script/packed_rects.h"

#include <bit>
#include <cstddef>

#include "base/word_blocks.h"

namespace pixtrace {

namespace {

// The columns where a row of packed marks changes, one after another: a
// run's first column, then the first column after it. Each word's changes
// are found at once, so finding the next one waits on nothing but the
// last: no run's end waits on a scan from its start.
class Changes {
 public:
  // `width` > 0: the words up to the one of column width - 1 are read.
  Changes(const uint64_t* marks, int32_t width)
      : marks_(marks),
        width_(width),
        lastWord_(static_cast<std::size_t>(width - 1) / 64),
        lastBits_(width % 64 != 0 ? (uint64_t{1} << (width % 64)) - 1 : ~uint64_t{0}) {
    Load();
  }

  // The next change, or the width where there is none before it (where
  // the last run ends, if it reaches the width).
  int32_t Next() {
    while (changes_ == 0) {
      if (word_ == lastWord_) return width_;
      ++word_;
      Load();
      if (changes_ != 0) break;
      // Two words into a run (this word is all the run's fill): a long
      // run's middle is passed a block of words at a time, short of the
      // last word, whose bits are cut at the width.
      const uint64_t fill = carry_ != 0 ? ~uint64_t{0} : 0;
      while (word_ + kWordBlock < lastWord_ && BlockIsAll(marks_ + word_ + 1, fill))
        word_ += kWordBlock;
    }
    const auto column = static_cast<int32_t>(word_ * 64) + std::countr_zero(changes_);
    changes_ &= changes_ - 1;
    return column;
  }

 private:
  // The bits of word_ that differ from the column before (before column 0
  // and from the width on nothing is set).
  void Load() {
    uint64_t bits = marks_[word_];
    if (word_ == lastWord_) bits &= lastBits_;
    changes_ = bits ^ ((bits << 1) | carry_);
    carry_ = bits >> 63;
  }

  const uint64_t* marks_;
  int32_t width_;
  std::size_t lastWord_;
  uint64_t lastBits_;  // the bits of the last word's columns before the width
  std::size_t word_ = 0;
  uint64_t changes_ = 0;
  uint64_t carry_ = 0;
};

}  // namespace

void WritePackedRowRects(RectLines& lines, const uint64_t* marks, int32_t width,
                         int32_t rowNumber) {
  lines.StartRow(rowNumber);
  if (width <= 0) return;
  Changes changes(marks, width);
  lines.Runs([&](int32_t& start, int32_t& end) {
    start = changes.Next();
    if (start >= width) return false;
    // Nothing is set from the width on: every run ends by the width.
    end = changes.Next();
    return true;
  });
}

// The same lines, each run noted as it is found (a road of its own, so
// that the lines without a note stay as quick as they were).
void WritePackedRowRects(RectLines& lines, const uint64_t* marks, int32_t width, int32_t rowNumber,
                         std::vector<int32_t>& edges) {
  lines.StartRow(rowNumber);
  if (width <= 0) return;
  Changes changes(marks, width);
  lines.Runs([&](int32_t& start, int32_t& end) {
    start = changes.Next();
    if (start >= width) return false;
    end = changes.Next();
    edges.push_back(start);
    edges.push_back(end);
    return true;
  });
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
