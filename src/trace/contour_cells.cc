#include "trace/contour_cells.h"

#include <algorithm>
#include <bit>

#include "base/run_error.h"
#include "base/word_blocks.h"
#include "script/circle_lines.h"
#include "script/packed_circles.h"
#include "trace/packed_contour.h"

namespace pixtrace {

namespace {

// A sparse cell takes its column (2 bytes) while it is collected and its
// row (2 bytes) in the sorted list.
constexpr std::size_t kSparseCellBytes = 2 * sizeof(uint16_t);

std::size_t GridBytes(const PackedMarks& grid) {
  return (static_cast<std::size_t>(grid.lastRow()) + 2) * grid.wordsPerRow() * sizeof(uint64_t);
}

}  // namespace

ContourCells::ContourCells(PackedMarks& grid, int32_t width)
    : ContourCells(grid, width, GridBytes(grid) / kSparseCellBytes) {}

ContourCells::ContourCells(PackedMarks& grid, int32_t width, std::size_t mostSparse)
    : grid_(grid), mostSparse_(mostSparse), width_(static_cast<std::size_t>(std::max(width, 0))) {
  rowEnds_.push_back(0);
}

void ContourCells::AddRow(int32_t row, const uint64_t* contour, uint64_t blocks) {
  const std::size_t words = grid_.wordsPerRow();
  if (inGrid_) {
    std::copy(contour, contour + words, grid_.Row(row));
    return;
  }
  MakeRoom(words * 64);  // a whole row's
  uint16_t* out = columns_.get() + cells_;
  for (std::size_t first = 0, block = 0; first < words; first += kContourBlockWords, ++block) {
    // A contour row is mostly empty words.
    if ((blocks & ContourBlockBit(block)) == 0) continue;
    // The block's words that hold a cell, found without a branch a word
    // (a contour's few cells lie in words as good as at random).
    const std::size_t count = std::min(kContourBlockWords, words - first);
    uint32_t held = 0;
    for (std::size_t k = 0; k < count; ++k) {
      held |= static_cast<uint32_t>(contour[first + k] != 0) << k;
    }
    for (; held != 0; held &= held - 1) {
      const std::size_t w = first + static_cast<std::size_t>(std::countr_zero(held));
      const uint64_t word = contour[w];
      const auto column = static_cast<uint16_t>(w * 64);
      if (word == ~uint64_t{0}) {
        // A row's edge along a whole word: its columns at once.
        for (uint16_t k = 0; k < 64; ++k) out[k] = static_cast<uint16_t>(column + k);
        out += 64;
        continue;
      }
      for (uint64_t bits = word; bits != 0; bits &= bits - 1) {
        *out++ = static_cast<uint16_t>(column + std::countr_zero(bits));
      }
    }
  }
  cells_ = static_cast<std::size_t>(out - columns_.get());
  rowEnds_.resize(static_cast<std::size_t>(row), rowEnds_.back());
  rowEnds_.push_back(static_cast<uint32_t>(cells_));
  if (cells_ > mostSparse_) MoveIntoGrid();
}

void ContourCells::AddRowAgain(int32_t row) {
  if (row < 2 || (!inGrid_ && rowEnds_.size() != static_cast<std::size_t>(row))) {
    RaiseError(ErrorNumber::illegalFunctionCall);
  }
  if (inGrid_) {
    const uint64_t* last = grid_.Row(row - 1);
    std::copy(last, last + grid_.wordsPerRow(), grid_.Row(row));
    return;
  }
  // The last row's columns once more.
  const std::size_t from = rowEnds_[rowEnds_.size() - 2], to = rowEnds_.back();
  MakeRoom(to - from);
  std::copy(columns_.get() + from, columns_.get() + to, columns_.get() + cells_);
  cells_ += to - from;
  rowEnds_.push_back(static_cast<uint32_t>(cells_));
  if (cells_ > mostSparse_) MoveIntoGrid();
}

// Room for `cells` more, grown as a vector grows but never far past the
// most the cells may take (a row more).
void ContourCells::MakeRoom(std::size_t cells) {
  if (room_ >= cells_ + cells) return;
  room_ = std::min(std::max(2 * room_, cells_ + cells), mostSparse_ + grid_.wordsPerRow() * 64);
  auto grown = std::make_unique_for_overwrite<uint16_t[]>(room_);
  std::copy(columns_.get(), columns_.get() + cells_, grown.get());
  columns_ = std::move(grown);
}

void ContourCells::MoveIntoGrid() {
  for (std::size_t r = 1; r < rowEnds_.size(); ++r) {
    uint64_t* row = grid_.Row(static_cast<int32_t>(r));
    for (uint32_t i = rowEnds_[r - 1]; i < rowEnds_[r]; ++i) {
      row[columns_[i] / 64] |= uint64_t{1} << (columns_[i] % 64);
    }
  }
  inGrid_ = true;
  columns_ = {};
  cells_ = room_ = 0;
  rowEnds_ = {};
}

void ContourCells::WriteCircles(ScriptFile& out, int32_t width, int32_t height,
                                const RunSettings& settings) {
  if (inGrid_) {
    WritePackedCircles(out, grid_, width, height, settings);
    return;
  }
  WriteContourOpening(out);
  if (width < 1 || height < 1) return;
  if (width - 1 > grid_.lastColumn() || height > grid_.lastRow()) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  WriteSparseCircles(out, width, height, settings);
}

void ContourCells::WriteSparseCircles(ScriptFile& out, int32_t width, int32_t height,
                                      const RunSettings& settings) const {
  const auto columns = std::min(static_cast<std::size_t>(width), width_);
  // Where each column's rows start in the sorted list: its cells counted
  // (a column from `columns` on has none written), then summed up.
  std::vector<uint32_t> starts(columns + 1, 0);
  for (std::size_t i = 0; i < cells_; ++i) {
    if (columns_[i] < columns) ++starts[columns_[i] + 1];
  }
  for (std::size_t c = 0; c < columns; ++c) starts[c + 1] += starts[c];
  std::vector<uint16_t> rows(starts[columns]);
  std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
  const std::size_t lastRow = std::min(static_cast<std::size_t>(height), rowEnds_.size() - 1);
  for (std::size_t r = 1; r <= lastRow; ++r) {
    for (uint32_t i = rowEnds_[r - 1]; i < rowEnds_[r]; ++i) {
      const uint16_t column = columns_[i];
      if (column < columns) rows[next[column]++] = static_cast<uint16_t>(r);
    }
  }
  CircleLines lines(out, settings.scaleX, settings.scaleY, settings.shift);
  lines.ReserveRows(static_cast<int32_t>(lastRow));
  for (std::size_t c = 0; c < columns; ++c) {
    if (starts[c] == starts[c + 1]) continue;
    lines.StartColumn(static_cast<int32_t>(c));
    // Held in the lambda, not read again through references for every line.
    const uint16_t* at = rows.data() + starts[c];
    const uint16_t* const end = rows.data() + starts[c + 1];
    lines.Rows([at, end](int32_t& row) mutable {
      if (at == end) return false;
      row = *at++;
      return true;
    });
  }
}

}  // namespace pixtrace
