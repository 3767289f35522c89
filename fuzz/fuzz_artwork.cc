// Feeds the board house's checks fuzzer-made rows twice, once counting
// the runs of a row a word at a time where that is allowed and once taking
// every run alone, and aborts when their figures differ. The first byte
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

bool Same(const pixtrace::RunFigures& a, const pixtrace::RunFigures& b) {
  return Same(a.narrowest, b.narrowest) && a.narrowestMm == b.narrowestMm &&
         a.fewestCells == b.fewestCells && a.below == b.below && Same(a.firstBelow, b.firstBelow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const pixtrace::ArtworkLimits& limits = kLimits[data[0] % std::size(kLimits)];
  const int32_t width = 1 + ((data[1] << 8 | data[2]) % 2048);
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  pixtrace::ArtworkChecks wordWise(width, limits), plain(width, limits, true);
  std::vector<uint64_t> words((static_cast<std::size_t>(width) + 63) / 64, 0);
  int32_t row = 0;
  // At most 256 rows, so an input's work stays bounded.
  for (std::size_t at = 3; at + rowBytes <= size && row < 256; at += rowBytes) {
    std::fill(words.begin(), words.end(), 0);
    std::memcpy(words.data(), data + at, rowBytes);
    const int repeats = 1 + (data[at] >> 5);
    for (int r = 0; r < repeats && row < 256; ++r) {
      ++row;
      wordWise.AddPackedRow(row, words.data());
      plain.AddPackedRow(row, words.data());
      // A repeat's bits beyond the width are other fill: still the same row.
      if (width % 64 != 0) words.back() ^= ~uint64_t{0} << (width % 64);
    }
  }
  const pixtrace::ArtworkFigures a = wordWise.Finish(), b = plain.Finish();
  if (a.drawnCells != b.drawnCells || a.firstRow != b.firstRow || a.lastRow != b.lastRow ||
      a.firstColumn != b.firstColumn || a.lastColumn != b.lastColumn ||
      !Same(a.strokes, b.strokes) || !Same(a.gaps, b.gaps)) {
    std::fprintf(stderr, "the word-wise checks differ from the plain ones\n");
    std::abort();
  }
  return 0;
}
