// Feeds the board house's checks fuzzer-made rows three times: counting
// the runs of a row a word at a time where that is allowed, the same with
// each row's runs handed over as the RECT lines find them (with the row
// before's, and a repeated row said to be like the one before, where the
// group's first byte says so),
// and taking every run alone; aborts when their figures differ. The first byte
// picks the limits, the next two the width (up to 2048 columns); every
// following group of a row's bytes is a row, its bits the cells, a row
// repeated where the group's first byte says so (with other fill beyond
// the width).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/packed_run_edges.h"
#include "trace/artwork_checks.h"

namespace {

const pixtrace::ArtworkLimits kLimits[] = {
    {0.025, 0.025, 0.15, 0.15}, {0.05, 0.04, 0.15, 0.12}, {0.025, 0.025, 0, 0},
    {1, 1, 0.15, 0.15},         {0, 0, 0.15, 0.15},       {0.01, 0.02, 1.5, 3},
    {0.025, 0.05, 0.05, 0.5},   {0.1, 0.1, 0.1, 0.1},
};

bool Same(const std::optional<pixtrace::CellRun>& a, const std::optional<pixtrace::CellRun>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->row == b->row && a->column == b->column && a->cells == b->cells &&
                a->vertical == b->vertical);
}

using pixtrace::testing::EdgesOf;

bool Same(const pixtrace::RunFigures& a, const pixtrace::RunFigures& b) {
  return Same(a.narrowest, b.narrowest) && a.narrowestMm == b.narrowestMm &&
         a.fewestCells == b.fewestCells && a.below == b.below && Same(a.firstBelow, b.firstBelow);
}

bool SameFigures(const pixtrace::ArtworkFigures& a, const pixtrace::ArtworkFigures& b) {
  return a.drawnCells == b.drawnCells && a.firstRow == b.firstRow && a.lastRow == b.lastRow &&
         a.firstColumn == b.firstColumn && a.lastColumn == b.lastColumn &&
         Same(a.strokes, b.strokes) && Same(a.gaps, b.gaps);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const pixtrace::ArtworkLimits& limits = kLimits[data[0] % std::size(kLimits)];
  const int32_t width = 1 + ((data[1] << 8 | data[2]) % 2048);
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  pixtrace::ArtworkChecks wordWise(width, limits), handed(width, limits),
      plain(width, limits, true);
  std::vector<uint64_t> words((static_cast<std::size_t>(width) + 63) / 64, 0), before;
  int32_t row = 0;
  // At most 256 rows, so an input's work stays bounded.
  for (std::size_t at = 3; at + rowBytes <= size && row < 256; at += rowBytes) {
    std::fill(words.begin(), words.end(), 0);
    std::memcpy(words.data(), data + at, rowBytes);
    const int repeats = 1 + (data[at] >> 5);
    for (int r = 0; r < repeats && row < 256; ++r) {
      ++row;
      wordWise.AddPackedRow(row, words.data());
      if (r > 0 && (data[at] & 0x10) != 0) {
        handed.AddPackedRowAgain(row);
      } else if (handed.TakesRuns()) {
        // With the runs of the row before, where the group's first byte says so.
        if (row > 1 && (data[at] & 0x08) != 0) {
          handed.AddPackedRow(row, words.data(), EdgesOf(words, width), EdgesOf(before, width));
        } else {
          handed.AddPackedRow(row, words.data(), EdgesOf(words, width));
        }
      } else {
        handed.AddPackedRow(row, words.data());
      }
      plain.AddPackedRow(row, words.data());
      before = words;
      // A repeat's bits beyond the width are other fill: still the same row.
      if (width % 64 != 0) words.back() ^= ~uint64_t{0} << (width % 64);
    }
  }
  const pixtrace::ArtworkFigures a = wordWise.Finish(), b = plain.Finish(), c = handed.Finish();
  for (const pixtrace::ArtworkFigures* other : {&a, &c}) {
    if (!SameFigures(*other, b)) {
      std::fprintf(stderr, "the word-wise or the handed-over checks differ from the plain ones\n");
      std::abort();
    }
  }
  return 0;
}
