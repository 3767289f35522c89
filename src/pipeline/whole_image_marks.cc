/*
 * Keeps the marks as bytes, as one bit a cell, or as a sliding window of three packed rows, behind
 * one interface. Rows are unpacked in turn, each written and checked before the next, and the
 * contour is traced last. The first two forms hold the whole picture and find the contour then.
 * The window finds it one row behind the reading, since a row's contour needs the row below, and
 * reuses what repeats from row to row.
 */
#include "pipeline/whole_image_marks.h"

#include <algorithm>
#include <cstring>

#include "base/run_error.h"
#include "bitmap/unpack_packed_row.h"
#include "bitmap/unpack_row.h"
#include "script/contour_circles.h"
#include "script/packed_circles.h"
#include "script/packed_rects.h"
#include "script/row_rects.h"
#include "trace/contour_passes.h"
#include "trace/contour_wires.h"
#include "trace/packed_contour.h"

namespace pixtrace {

void ByteGridMarks::UnpackRow(RowSource& rows, int32_t row) {
  pixtrace::UnpackRow(rows, grid_, row);
}

// The grid row and the picture row are the same number here, as each picture row has a grid row of
// its own.
void ByteGridMarks::WriteRowRects(RectLines& lines, int32_t row, int32_t width) {
  pixtrace::WriteRowRects(lines, grid_, row, width, row);
}

void ByteGridMarks::CheckRow(ArtworkChecks& checks, int32_t row) const {
  checks.AddCellRow(row, grid_.RowData(row));
}

void ByteGridMarks::TraceContour(ScriptFile& out, int32_t width, int32_t height,
                                 const RunSettings& settings) {
  // Wires read the drawn marks, so they leave before the marking below replaces them.
  if (settings.contour == ContourStyle::wires) {
    WriteContourWires(out, grid_, width, height, settings);
    return;
  }
  // A picture that does not fit its grid goes the checked way, so error 9
  // comes at the very access that leaves the grid.
  if (ContourRangeFits(grid_, width, height)) {
    MarkContourCellsFast(grid_, width, height);
  } else {
    MarkContourCellsChecked(grid_, width, height);
  }
  WriteContourCircles(out, grid_, width, height, settings);
}

void PackedBitMarks::UnpackRow(RowSource& rows, int32_t row) { UnpackPackedRow(rows, marks_, row); }

void PackedBitMarks::WriteRowRects(RectLines& lines, int32_t row, int32_t width) {
  WritePackedRowRects(lines, marks_.Row(row), width, row);
}

void PackedBitMarks::CheckRow(ArtworkChecks& checks, int32_t row) const {
  checks.AddPackedRow(row, marks_.Row(row));
}

void PackedBitMarks::WriteAndCheckRow(RectLines& lines, ArtworkChecks* checks, int32_t row,
                                      int32_t width) {
  // No row is compared with the one before here, so none is reported as a repeat.
  checked_.Write(lines, checks, marks_.Row(row), width, row, false);
}

void PackedBitMarks::TraceContour(ScriptFile& out, int32_t width, int32_t height,
                                  const RunSettings& settings) {
  if (settings.contour == ContourStyle::wires) {
    WriteContourWires(out, marks_, width, height, settings);
    return;
  }
  // From here on the marks are contour cells, so rectangles and checks must be done by now.
  MarkPackedContour(marks_, width, height);
  WritePackedCircles(out, marks_, width, height, settings);
}

PackedWindowMarks::PackedWindowMarks(int32_t lastRow, int32_t lastColumn, int32_t width,
                                     bool traceContour) {
  grid_.Create(lastRow, lastColumn);
  words_ = grid_.wordsPerRow();
  window_.assign(3 * words_, 0);  // row 0 among them
  // Without a contour `cells_` stays null, which UnpackRow and TraceContour test.
  if (!traceContour) return;
  contour_.assign(words_, 0);
  // Rounded up, so that a short last block counts too.
  const std::size_t blocks = (words_ + kContourBlockWords - 1) / kContourBlockWords;
  for (std::size_t b = 0; b < blocks; ++b) allBlocks_ |= ContourBlockBit(b);
  lastBlock_ = ContourBlockBit(blocks - 1);
  zeros_.assign(words_, 0);
  cells_ = std::make_unique<ContourCells>(grid_, width);
}

// Reads `row` over row - 3 in the window, then takes the contour of row - 1, whose lower neighbour
// has just arrived. A skipped or repeated row would leave the wrong neighbours in the slots.
void PackedWindowMarks::UnpackRow(RowSource& rows, int32_t row) {
  // Slot takes the row modulo 3 and would accept a row past the grid's end, so the bounds are
  // tested here.
  if (rows.geometry.rowPixels > grid_.lastColumn() + 1 || row < 1 || row > grid_.lastRow()) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  uint64_t* words = Slot(row);
  std::fill(words, words + words_, 0);
  UnpackPackedRow(rows, words, words_);
  // Stays false without a contour, as the rows are then not compared.
  likeTheLast_ = false;
  if (!cells_) return;
  CompareWithTheRowBefore(row);
  // Row 1 only completes row 0, which is not part of the picture.
  if (row < 2) return;
  // Four equal rows (row 0, above the picture, among them) give their
  // middle two the same contour; four rows equal in a block, in the last
  // word of the block before and in the first word of the block after give
  // them the same contour in the block (bit 63 stands for more blocks than
  // one where a row has more than 63: never kept alone).
  Likeness same = {~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}};
  // Three comparisons of neighbours cover four rows, though the oldest has left the window. They
  // start at zero, so nothing is reused before row 3.
  for (const Likeness& r : sameRows_) {
    same.blocks &= r.blocks;
    same.firstWords &= r.firstWords;
    same.lastWords &= r.lastWords;
  }
  // The shifts line up each block with its neighbours' edge words; `| 1` and `lastBlock_` stand in
  // where a neighbour is lacking. With four blocks and only block 1 changed, in its first word,
  // blocks 2 and 3 are kept; block 0 is not, as it borders on that word.
  const uint64_t kept = same.blocks & (same.lastWords << 1 | 1) &
                        (same.firstWords >> 1 | lastBlock_) & ~ContourBlockBit(63);
  // All ones means the whole row and cannot come from `kept`, which lacks bit 63.
  TakeContourRow(row - 1, words, same.blocks == allBlocks_ ? ~uint64_t{0} : kept);
}

void PackedWindowMarks::CompareWithTheRowBefore(int32_t row) {
  const uint64_t* words = Slot(row);
  const uint64_t* before = Slot(row - 1);
  // The history moves back before either way out below fills entry 0.
  sameRows_[2] = sameRows_[1];
  sameRows_[1] = sameRows_[0];
  // Half a logo's rows are like the one before: one comparison.
  if (std::memcmp(words, before, words_ * sizeof(uint64_t)) == 0) {
    sameRows_[0] = {allBlocks_, allBlocks_, allBlocks_};
    likeTheLast_ = true;
    return;
  }
  // Without a branch a block: whether a block differs is as good as random.
  Likeness differ;
  const std::size_t full = words_ / kContourBlockWords * kContourBlockWords;
  for (std::size_t first = 0, block = 0; first < words_; first += kContourBlockWords, ++block) {
    // Blocks from 63 on share a bit, and one that differs is enough to set it.
    const std::size_t shift = std::min<std::size_t>(block, 63);
    const std::size_t last = std::min(first + kContourBlockWords, words_) - 1;
    differ.firstWords |= static_cast<uint64_t>(words[first] != before[first]) << shift;
    differ.lastWords |= static_cast<uint64_t>(words[last] != before[last]) << shift;
    // A short last block is compared by its own length, since reading full pairs could run past
    // the row.
    if (first == full) {
      differ.blocks |=
          static_cast<uint64_t>(!std::equal(words + first, words + words_, before + first))
          << shift;
      break;
    }
    WordPair diff = PairAt(words + first) ^ PairAt(before + first);
    for (std::size_t k = 2; k < kContourBlockWords; k += 2) {
      diff |= PairAt(words + first + k) ^ PairAt(before + first + k);
    }
    differ.blocks |= static_cast<uint64_t>((diff[0] | diff[1]) != 0) << shift;
  }
  // Bits beyond the last block stay clear, or the test against `allBlocks_` would fail.
  sameRows_[0] = {allBlocks_ & ~differ.blocks, allBlocks_ & ~differ.firstWords,
                  allBlocks_ & ~differ.lastWords};
}

// `contour_` must survive between calls: the blocks in `likeTheLast` are not worked out again but
// keep their words from the row before.
void PackedWindowMarks::TakeContourRow(int32_t row, const uint64_t* below, uint64_t likeTheLast) {
  if (likeTheLast == ~uint64_t{0}) {
    cells_->AddRowAgain(row);
    return;
  }
  const uint64_t found =
      PackedContourRow(Slot(row - 1), Slot(row), below, contour_.data(), words_, likeTheLast);
  // Kept blocks carry their old bit over: 0110 held before, 0010 kept and 0001 found give 0011.
  contourBlocks_ = (contourBlocks_ & likeTheLast) | found;
  cells_->AddRow(row, contour_.data(), contourBlocks_);
}

void PackedWindowMarks::WriteRowRects(RectLines& lines, int32_t row, int32_t width) {
  WritePackedRowRects(lines, Slot(row), width, row);
}

void PackedWindowMarks::CheckRow(ArtworkChecks& checks, int32_t row) const {
  checks.AddPackedRow(row, Slot(row));
}

void PackedWindowMarks::WriteAndCheckRow(RectLines& lines, ArtworkChecks* checks, int32_t row,
                                         int32_t width) {
  // `row` must be the row read last, the one that `likeTheLast_` describes.
  checked_.Write(lines, checks, Slot(row), width, row, likeTheLast_);
}

void PackedWindowMarks::TraceContour(ScriptFile& out, int32_t width, int32_t height,
                                     const RunSettings& settings) {
  if (!cells_ || settings.contour != ContourStyle::circles) {
    RaiseError(ErrorNumber::illegalFunctionCall);
  }
  // The checks of MarkPackedContour, then the last row's contour.
  if (width < 1 || height < 1 || width - 1 > grid_.lastColumn() || height > grid_.lastRow()) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  // The last row has no successor to trigger its contour, so it is taken here against an empty row
  // below. The 0 forces every block to be worked out, as that empty row took no part in the
  // comparisons.
  TakeContourRow(height, zeros_.data(), 0);
  cells_->WriteCircles(out, width, height, settings);
}

}  // namespace pixtrace
