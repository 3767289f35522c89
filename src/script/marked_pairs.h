#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/word_blocks.h"
#include "io/script_echo.h"

namespace pixtrace {

// The columns where a row of packed marks changes, one after another: a
// run's first column, then the first column after it. Each word's changes
// are found at once, so finding the next one waits on nothing but the
// last: no run's end waits on a scan from its start.
class RowChanges {
 public:
  // `width` > 0: the words up to the one of column width - 1 are read.
  RowChanges(const uint64_t* marks, int32_t width)
      : marks_(marks),
        width_(width),
        lastWord_(static_cast<std::size_t>(width - 1) / 64),
        lastBits_(width % 64 != 0 ? (uint64_t{1} << (width % 64)) - 1 : ~uint64_t{0}) {
    Load();
  }

  // The words a row `width` > 0 wide is read from.
  static std::size_t Words(int32_t width) { return static_cast<std::size_t>(width - 1) / 64 + 1; }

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

  // How many runs a row `width` > 0 wide holds: its columns set whose
  // column before is not (what NextRun gives one by one).
  static std::size_t Runs(const uint64_t* marks, int32_t width) {
    const std::size_t words = Words(width);
    std::size_t runs = 0;
    uint64_t carry = 0;
    for (std::size_t word = 0; word < words; ++word) {
      uint64_t bits = marks[word];
      if (word + 1 == words && width % 64 != 0) bits &= (uint64_t{1} << (width % 64)) - 1;
      runs += static_cast<std::size_t>(std::popcount(bits & ~((bits << 1) | carry)));
      carry = bits >> 63;
    }
    return runs;
  }

  // The next run: its first column and the first column after it; false
  // where there is none.
  bool NextRun(int32_t& start, int32_t& end) {
    start = Next();
    if (start >= width_) return false;
    // Nothing is set from the width on: every run ends by the width.
    end = Next();
    return true;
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

// The set bits of a column's words one after another: word `block` holds
// rows block * 64 .. block * 64 + 63, row r at bit r % 64.
class ColumnRows {
 public:
  // How many rows the column's `blocks` words hold.
  static std::size_t Rows(const uint64_t* column, std::size_t blocks) {
    std::size_t rows = 0;
    for (std::size_t block = 0; block < blocks; ++block)
      rows += static_cast<std::size_t>(std::popcount(column[block]));
    return rows;
  }

  // From word `block` on, whose bits are `word` (the column's word there
  // or a part of it), up to word `blocks`.
  ColumnRows(const uint64_t* column, std::size_t blocks, std::size_t block, uint64_t word)
      : column_(column), blocks_(blocks), block_(block), word_(word) {}

  bool Next(int32_t& row) {
    while (word_ == 0) {
      if (++block_ == blocks_) return false;
      word_ = column_[block_];
    }
    row = static_cast<int32_t>(block_ * 64) + std::countr_zero(word_);
    word_ &= word_ - 1;
    return true;
  }

 private:
  const uint64_t* column_;
  std::size_t blocks_;
  std::size_t block_;
  uint64_t word_;
};

// The first `most` pairs of `lines` whose pairs are given by their marks
// (HandedLines::marks), appended to `pairs` in their order.
void AppendMarkedPairs(const HandedLines& lines, std::size_t most,
                       std::vector<std::pair<int32_t, int32_t>>& pairs);

}  // namespace pixtrace
