#include "script/packed_circles.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "base/bit_transpose.h"
#include "base/run_error.h"
#include "script/circle_lines.h"

namespace pixtrace {

namespace {

constexpr std::size_t kBandColumns = 64;
// The bands are taken eight at a time, a cache line of every row.
constexpr std::size_t kBandsAtOnce = 8;

// The rows of the columns of one group of bands, column by column: word
// `block` of a column holds its rows block * 64 .. block * 64 + 63, row r
// at bit r % 64. Kept for all rows, block after block.
class ColumnWords {
 public:
  explicit ColumnWords(std::size_t blocks)
      : blocks_(blocks), words_(kBandsAtOnce * kBandColumns * blocks) {}
  std::size_t blocks() const { return blocks_; }
  uint64_t* Column(std::size_t c) { return words_.data() + c * blocks_; }
  const uint64_t* Column(std::size_t c) const { return words_.data() + c * blocks_; }

 private:
  std::size_t blocks_;
  std::vector<uint64_t> words_;
};

// One 64 x 64 block of each band of a group: bits[b][i] is row
// block * 64 + i of band `first` + b, 0 beyond row `height`; any[b] tells
// whether band b holds a set bit in the block.
struct BandBlocks {
  uint64_t bits[kBandsAtOnce][64];
  uint64_t any[kBandsAtOnce];
};

void GatherBlock(const PackedMarks& marks, std::size_t first, std::size_t group, std::size_t block,
                 std::size_t height, BandBlocks& blocks) {
  const std::size_t words = marks.wordsPerRow();
  const uint64_t* origin = marks.Row(0);
  for (std::size_t b = 0; b < group; ++b) blocks.any[b] = 0;
  for (std::size_t i = 0; i < 64; ++i) {
    const std::size_t r = block * 64 + i;
    if (r > height) {
      for (std::size_t b = 0; b < group; ++b) blocks.bits[b][i] = 0;
      continue;
    }
    const uint64_t* row = origin + r * words + first;
    for (std::size_t b = 0; b < group; ++b) {
      blocks.bits[b][i] = row[b];
      blocks.any[b] |= row[b];
    }
  }
}

// Transposes each band's block into word `block` of the band's columns.
void StoreBlockColumns(BandBlocks& blocks, std::size_t group, std::size_t block,
                       ColumnWords& columns) {
  for (std::size_t b = 0; b < group; ++b) {
    const bool any = blocks.any[b] != 0;
    if (any) TransposeBits(blocks.bits[b]);
    for (std::size_t c = 0; c < kBandColumns; ++c) {
      columns.Column(b * kBandColumns + c)[block] = any ? blocks.bits[b][c] : 0;
    }
  }
}

// The columns of the `group` bands from band `first` on, rows 0..height.
void TransposeGroup(const PackedMarks& marks, std::size_t first, std::size_t group,
                    std::size_t height, ColumnWords& columns) {
  BandBlocks blocks;
  for (std::size_t block = 0; block < columns.blocks(); ++block) {
    GatherBlock(marks, first, group, block, height, blocks);
    StoreBlockColumns(blocks, group, block, columns);
  }
}

// One CIRCLE per set bit of the first `count` columns, column by column and
// row by row; column c of the group is picture column firstColumn + c.
void WriteGroupColumns(const ColumnWords& columns, std::size_t firstColumn, std::size_t count,
                       CircleLines& lines) {
  const std::size_t blocks = columns.blocks();
  for (std::size_t c = 0; c < count; ++c) {
    const uint64_t* column = columns.Column(c);
    std::size_t block = 0;
    while (block < blocks && column[block] == 0) ++block;
    if (block == blocks) continue;
    lines.StartColumn(static_cast<int32_t>(firstColumn + c));
    lines.RowsOf(column, blocks, block);
  }
}

}  // namespace

void WritePackedCircles(ScriptFile& out, const PackedMarks& marks, int32_t width, int32_t height,
                        const RunSettings& settings) {
  WriteContourOpening(out);
  if (width < 1 || height < 1) return;
  if (width - 1 > marks.lastColumn() || height > marks.lastRow()) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  CircleLines lines(out, settings.scaleX, settings.scaleY, settings.shift);

  // Blocks of 64 rows from row 0 on (row 0 holds nothing).
  const auto rows = static_cast<std::size_t>(height);
  const auto columns = static_cast<std::size_t>(width);
  const std::size_t bands = (columns + kBandColumns - 1) / kBandColumns;
  ColumnWords byColumn(rows / 64 + 1);
  for (std::size_t first = 0; first < bands; first += kBandsAtOnce) {
    const std::size_t group = std::min(kBandsAtOnce, bands - first);
    TransposeGroup(marks, first, group, rows, byColumn);
    const std::size_t firstColumn = first * kBandColumns;
    WriteGroupColumns(byColumn, firstColumn, std::min(group * kBandColumns, columns - firstColumn),
                      lines);
  }
}

}  // namespace pixtrace
