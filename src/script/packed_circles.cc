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
constexpr std::size_t kBandsAtOnce = 8;

}  // namespace

void WritePackedCircles(ScriptFile& out, const PackedMarks& marks, int32_t width, int32_t height,
                        const RunSettings& settings) {
  WriteContourOpening(out);
  if (width < 1 || height < 1) return;
  if (width - 1 > marks.lastColumn() || height > marks.lastRow()) {
    RaiseError(ErrorNumber::subscriptOutOfRange);
  }
  CircleLines lines(out, settings.scaleX, settings.scaleY);

  // Blocks of 64 rows from row 0 on (row 0 holds nothing). The bands are
  // taken eight at a time, a cache line of every row, and their columns keep
  // their transposed words for all rows, block after block.
  const std::size_t blocks = static_cast<std::size_t>(height) / 64 + 1;
  const std::size_t bands = (static_cast<std::size_t>(width) + kBandColumns - 1) / kBandColumns;
  const std::size_t words = marks.wordsPerRow();
  const uint64_t* origin = marks.Row(0);
  std::vector<uint64_t> byColumn(kBandsAtOnce * kBandColumns * blocks);
  for (std::size_t first = 0; first < bands; first += kBandsAtOnce) {
    const std::size_t group = std::min(kBandsAtOnce, bands - first);
    for (std::size_t block = 0; block < blocks; ++block) {
      uint64_t bits[kBandsAtOnce][64];
      uint64_t any[kBandsAtOnce] = {};
      for (std::size_t i = 0; i < 64; ++i) {
        const std::size_t r = block * 64 + i;
        if (r > static_cast<std::size_t>(height)) {
          for (std::size_t b = 0; b < group; ++b) bits[b][i] = 0;
          continue;
        }
        const uint64_t* row = origin + r * words + first;
        for (std::size_t b = 0; b < group; ++b) {
          bits[b][i] = row[b];
          any[b] |= row[b];
        }
      }
      for (std::size_t b = 0; b < group; ++b) {
        if (any[b] != 0) TransposeBits(bits[b]);
        uint64_t* columns = byColumn.data() + b * kBandColumns * blocks + block;
        for (std::size_t c = 0; c < kBandColumns; ++c) columns[c * blocks] = any[b] != 0 ? bits[b][c] : 0;
      }
    }
    const std::size_t firstColumn = first * kBandColumns;
    const std::size_t count =
        std::min(group * kBandColumns, static_cast<std::size_t>(width) - firstColumn);
    for (std::size_t c = 0; c < count; ++c) {
      const uint64_t* column = byColumn.data() + c * blocks;
      bool started = false;
      for (std::size_t block = 0; block < blocks; ++block) {
        for (uint64_t word = column[block]; word != 0; word &= word - 1) {
          if (!started) lines.StartColumn(static_cast<int32_t>(firstColumn + c));
          started = true;
          lines.Write(static_cast<int32_t>(block * 64) + std::countr_zero(word));
        }
      }
    }
  }
}

}  // namespace pixtrace
