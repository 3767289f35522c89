#include "pipeline/stored_row_marks.h"

#include <algorithm>
#include <cstddef>

#include "bitmap/one_bit_words.h"
#include "trace/packed_row.h"

namespace pixtrace {

StoredRowMarks::StoredRowMarks(const DrawRule& rule, int bitsPerPixel) : bits_(bitsPerPixel) {
  const int pixels = 8 / bits_;
  const int mask = (1 << bits_) - 1;
  for (int byte = 0; byte < 256; ++byte) {
    int marks = 0;
    for (int p = 0; p < pixels; ++p) {
      const int index = (byte >> (8 - bits_ * (p + 1))) & mask;
      if (rule.drawn[static_cast<std::size_t>(index)]) marks |= 1 << p;
    }
    marks_[static_cast<std::size_t>(byte)] = static_cast<uint8_t>(marks);
  }
}

void StoredRowMarks::Pack(std::span<const unsigned char> row, int32_t width,
                          std::span<uint64_t> marks) const {
  const std::size_t words = WordsForColumns(width);
  const auto pixels = static_cast<std::size_t>(8 / bits_);
  const std::size_t bytesPerWord = 64 / pixels;
  const std::size_t bytes = (static_cast<std::size_t>(std::max(width, 0)) + pixels - 1) / pixels;
  std::size_t w = 0;
  // A 1-bit row drawn by one of its two indices is its bits, or their
  // inverse, a whole word at a time as long as the row has its bytes.
  if (bits_ == 1 && (marks_[0] == 0) != (marks_[255] == 0)) {
    w = std::min(words, row.size() / 8);
    OneBitWords(row.data(), w, marks_[0] == 0 ? 0 : ~uint64_t{0}, marks.data());
  }
  for (; w < words; ++w) {
    const std::size_t first = w * bytesPerWord;
    const std::size_t end = std::min(first + bytesPerWord, bytes);
    uint64_t word = 0;
    for (std::size_t b = first; b < end; ++b)
      word |= uint64_t{marks_[row[b]]} << ((b - first) * pixels);
    marks[w] = word;
  }
  ClearBeyondWidth(marks.first(words), width);
}

}  // namespace pixtrace
