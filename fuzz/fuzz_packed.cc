// Runs the whole program on each fuzzer-made picture with the marks packed
// one bit per cell (whole-image mode: in a window of rows and the contour's
// cells, and again in a whole packed grid) and on the byte grid, and aborts
// when the screen, "BMP.SCR" or the diagnostics differ. The first byte picks the
// filter, the scales (two bits and the top one), the memory mode
// (whole-image or, with no free memory, line by line) and whether the rest is
// a whole bitmap or the pixel bytes of a 1-, 4- or 8-bit picture whose size
// the next two bytes give (on 4 and 8 bits the filter is 0 or the value of
// the first pixel), or, with the top bit, a wide picture whose rows each
// repeat the one before but for the few runs the bytes flip (a logo's, whose
// contour the window keeps block by block of words).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_run.h"
#include "os/platform-fake.h"
#include "session/run_sequence.h"
#include "support/bmp_writer.h"

namespace {

struct Outcome {
  std::string screen;
  std::string script;
  std::string diagnostics;
};

Outcome Run(const std::string& bitmap, const std::string& answers, pixtrace::GridRoad road,
            bool lineByLine) {
  pixtrace::FakePlatform fake;
  fake.files["f.bmp"] = bitmap;
  fake.Type(answers);
  // Whole-image grids up to 1 MB, as in the bitmap target.
  fake.freeMemory = lineByLine ? 0 : 1024.0 * 1024;
  pixtrace::RunProgram(fake, road);
  return {fake.output, fake.files["BMP.SCR"], fake.diagnostics};
}

// The last four (the top bit of the first byte) put the X or the Y fields
// on both sides of 1e6, where they overflow into the wider "%" forms.
const char* const kScales[] = {
    "SJ\n\n",        "D600\n",       "SJ-1.5\n0.25\n",   "SJ123456.7\n1e-3\n",
    "SJ9999.5\n1\n", "SJ1\n20000\n", "SJ0.5\n98765.4\n", "SJ-98765.4\n-2\n"};
const int kDepths[] = {1, 4, 8, 8};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t options = data[0];
  std::string bitmap;
  std::string filter = (options & 2) ? "1" : "0";
  if ((options & 0x81) == 0x80) {
    const int bits = kDepths[(options >> 5) & 3];
    const int width = 1 + data[1] * 21;  // up to 5356 columns, six blocks of words
    const int height = 1 + data[2] % 80;
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(height));
    // Runs of some hundred columns, then rows like the one before.
    std::vector<int> row(static_cast<std::size_t>(width), 0);
    for (int c = 0; c < width; ++c) row[static_cast<std::size_t>(c)] = (c / (64 + data[2])) % 2;
    std::size_t next = 3;
    for (int r = 0; r < height; ++r) {
      // A byte below 96 keeps the row; any other flips a run where it says,
      // an odd one beside an edge of the blocks of words.
      if (next < size && data[next] >= 96) {
        const int b = data[next];
        const int at =
            (b % 2 ? 1024 * (1 + (b >> 1) % 4) - 2 + (b >> 3) % 4 : b * 131 + r * 977) % width;
        const int length = 1 + (b % 7) * (b % 3 == 0 ? 40 : 1);
        for (int c = at; c < std::min(width, at + length); ++c) {
          row[static_cast<std::size_t>(c)] ^= 1;
        }
      }
      ++next;
      rows[static_cast<std::size_t>(r)] = row;
    }
    bitmap = pixtrace::testing::MakeBitmap(
        {width, height, bits, [&rows](int c, int r) {
           return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
         }});
  } else if (options & 1) {
    // A whole bitmap, within the work the harnesses keep to.
    bitmap.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!pixtrace::fuzzing::PictureWorkFits(bitmap)) return 0;
  } else {
    const int bits = kDepths[(options >> 5) & 3];
    const int width = 1 + data[1];
    const int height = 1 + data[2] % 80;
    bitmap = pixtrace::testing::MakeBitmap({width, height, bits, [](int, int) { return 0; }});
    // The pixel bytes as the fuzzer gives them: fewer than the rows hold
    // end the file inside a row, more are never read.
    bitmap.resize(14 + 40 + 4 * (std::size_t{1} << bits));
    bitmap.append(reinterpret_cast<const char*>(data + 3), size - 3);
    if (bits > 1 && (options & 2) && size > 3) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%X", bits == 8 ? data[3] : data[3] >> 4);
      filter = hex;
    }
  }
  const std::string answers = std::string("f.bmp\n") +
                              kScales[((options >> 2) & 3) | ((options >> 5) & 4)] + "16\n" +
                              filter + "\n";
  const bool lineByLine = (options & 16) != 0;
  const Outcome bytes = Run(bitmap, answers, pixtrace::GridRoad::bytesOnly, lineByLine);
  const auto expectSame = [&bytes](const Outcome& packed, const char* road) {
    if (packed.screen != bytes.screen || packed.script != bytes.script ||
        packed.diagnostics != bytes.diagnostics) {
      std::fprintf(stderr, "the packed marks (%s) differ from the byte grid\n", road);
      std::abort();
    }
  };
  expectSame(Run(bitmap, answers, pixtrace::GridRoad::packedWhereItFits, lineByLine),
             "window of rows");
  // Line by line the two packed roads are one.
  if (!lineByLine) {
    expectSame(Run(bitmap, answers, pixtrace::GridRoad::packedGrid, lineByLine), "packed grid");
  }
  return 0;
}
