#include "pipeline/line_by_line.h"

#include <algorithm>
#include <new>
#include <vector>

#include "bitmap/unpack_packed_row.h"
#include "bitmap/unpack_row.h"
#include "pipeline/checked_rects.h"
#include "script/row_rects.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

// The counter reaches the screen every so many rows and at the last one:
// live enough to watch, without a write to the terminal for every row of a
// picture with tens of thousands of them.
constexpr int64_t kRowsPerRefresh = 32;

// "Y=" and the height, then each row's number over the one before, from
// column 10 on.
class RowCounter {
 public:
  RowCounter(Console* console, int32_t height) : console_(console), height_(height) {
    if (console_ == nullptr) return;
    WriteText(*console_, "Y=", Separator::none);
    WriteNumber(*console_, height, Separator::none);
  }
  void Show(int32_t row) {
    if (console_ == nullptr) return;
    console_->MoveToColumn(10);
    WriteNumber(*console_, row, Separator::none);
    if (row % kRowsPerRefresh == 1 || row == height_) console_->Flush();
  }

 private:
  Console* console_;
  int32_t height_;
};

// The rows of a picture that FitsPackedRows takes as packed words, one row
// at a time: the same marks, counts, checks and lines as the byte cells, a
// word at a time.
void PackedRows(PixelRun& run, RowSource& rows, RowRange range, RowCounter& counter,
                RectLines& lines) {
  // Room for the column after the last slot, which the runs' scan reads.
  std::vector<uint64_t> words(static_cast<std::size_t>(rows.geometry.rowPixels) / 64 + 1);
  std::vector<uint64_t> before(words.size());  // the row before, to tell a row like it
  CheckedPackedRows checked;
  for (int64_t row = 1; row <= range.height; ++row) {
    const auto r = static_cast<int32_t>(row);
    counter.Show(r);
    words.swap(before);
    std::fill(words.begin(), words.end(), 0);
    UnpackPackedRow(rows, words.data(), words.size());
    checked.Write(lines, run.checks, words.data(), range.width, r, row > 1 && words == before);
  }
}

}  // namespace

void LineByLineRows(PixelRun& run, RowSource& rows, RowRange range) {
  RowCounter counter(run.console, range.height);
  RectLines lines(run.scriptFile, LineByLineTexts(run.settings.fullYApart), run.settings.scaleX,
                  run.settings.scaleY, run.settings.shift);
  // Room for every column's field where the address space has it, so that
  // the table grows in place and no page of it is touched twice; under a
  // limit too tight for it, the table grows with the columns used.
  try {
    lines.ReserveColumns(range.width);
  } catch (const std::bad_alloc&) {
  }
  if (run.gridRoad != GridRoad::bytesOnly &&
      FitsPackedRows(rows.geometry, rows.masks, rows.colorFilter)) {
    PackedRows(run, rows, range, counter, lines);
    return;
  }
  for (int64_t row = 1; row <= range.height; ++row) {
    const auto r = static_cast<int32_t>(row);
    counter.Show(r);
    UnpackRow(rows, run.markGrid, 0);
    if (run.checks != nullptr) run.checks->AddCellRow(r, run.markGrid.RowData(0));
    WriteRowRects(lines, run.markGrid, 0, range.width, r);
  }
  // The counter's line stays open; the colour report's first line end ends it.
}

}  // namespace pixtrace
