#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "io/files.h"
#include "model/packed_marks.h"
#include "model/run_settings.h"

namespace pixtrace {

// The contour cells of whole-image mode, taken row by row as each row's
// contour becomes known, and their circles written at the end as
// WritePackedCircles writes them from contour marks. While they take less
// memory than the packed marks, the cells are kept sparse: each one's
// column, row after row, sorted by column (a stable counting sort, so the
// rows stay in order within a column) when the circles are written. A
// picture with more (most cells on an edge, as a checkerboard) moves them
// into `grid` and keeps its later rows' contour there.
class ContourCells {
 public:
  // `grid`: packed marks for the picture's rows and columns, all 0, not
  // touched while the cells stay sparse; `width` the picture's.
  ContourCells(PackedMarks& grid, int32_t width);
  // The same, sparse for at most `mostSparse` cells (tests choose where the
  // cells move into the grid).
  ContourCells(PackedMarks& grid, int32_t width, std::size_t mostSparse);

  // The contour cells of `row` (grid.wordsPerRow() words), rows 1, 2, ...
  // in turn; only the blocks of words in `blocks` (a mask of blocks as
  // PackedContourRow gives it) may hold one, the others are 0.
  void AddRow(int32_t row, const uint64_t* contour, uint64_t blocks = ~uint64_t{0});
  // The contour cells of `row`, the same as those of the row added last,
  // `row` - 1.
  void AddRowAgain(int32_t row);
  bool inGrid() const { return inGrid_; }
  // The contour section's opening and one CIRCLE per cell of rows
  // 1..height and columns 0..width-1, column by column and row by row
  // (errors as WritePackedCircles).
  void WriteCircles(ScriptFile& out, int32_t width, int32_t height, const RunSettings& settings);

 private:
  void MakeRoom(std::size_t cells);
  void MoveIntoGrid();
  void WriteSparseCircles(ScriptFile& out, int32_t width, int32_t height,
                          const RunSettings& settings) const;

  PackedMarks& grid_;
  std::size_t mostSparse_;
  std::size_t width_;
  bool inGrid_ = false;
  // The columns of the sparse cells, row after row: `cells_` of them in
  // room for `room_` (written a row at a time through a pointer, not
  // appended one by one).
  std::unique_ptr<uint16_t[]> columns_;
  std::size_t cells_ = 0;
  std::size_t room_ = 0;
  std::vector<uint32_t> rowEnds_;  // rowEnds_[r]: the cells of rows 1..r
};

}  // namespace pixtrace
