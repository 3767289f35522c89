#pragma once

#include <cstdint>
#include <string>

#include "os/platform.h"
#include "preview/drawn_script.h"
#include "preview/raster.h"
#include "preview/svg_writer.h"

namespace pixtrace {

enum class PreviewFormat { none, svg, png };

// The format a preview's file name asks for: ".svg" or ".png", any case.
PreviewFormat PreviewFormatOf(const std::string& path);

// The memory a PNG preview's bands may take, and what the preview needs
// besides them (the script's read buffer, libpng and zlib), so that a
// preview of any size stays within 64 MiB.
inline constexpr int64_t kPreviewMemoryBudget = int64_t{40} << 20;
inline constexpr int64_t kPreviewTemporaries = int64_t{4} << 20;
// What a PNG in bands may keep besides its bands: its shapes, from the
// first band's reading of the script, so that the other bands are drawn
// from them; and its rows, as runs of alike pixels while the palette is
// chosen, so that no band is drawn twice (at most kPreviewKeptRows). With
// the shapes kept, the bands take at most kPreviewKeptBand; without them,
// the bands and the rows stay within 64 MiB with the rest.
inline constexpr int64_t kPreviewKept = int64_t{16} << 20;
inline constexpr int64_t kPreviewKeptRows = int64_t{4} << 20;
// What a conversion's drawing may record of the shapes of a script it
// writes, for a reduced PNG drawn without reading the script back: beside
// a band of kPreviewMemoryBudget and the rest, within 64 MiB.
inline constexpr int64_t kPreviewRecorded = int64_t{8} << 20;
// The memory a band of a PNG whose shapes are kept takes, at most.
inline constexpr int64_t kPreviewKeptBand = int64_t{4} << 20;
// The threads of a PNG's bands drawn from the shapes kept (each with a
// band of its own, at most kPreviewKeptBand) and of its image data.
inline constexpr int kPreviewBandThreads = 3;
inline constexpr int kPreviewDeflateThreads = 8;

struct PreviewRequest {
  std::string scriptPath;
  std::string previewPath;
  int32_t longestSide = kDefaultLongestSide;    // PNG pixels on the longer side, at most
  bool quiet = false;                           // no summary on standard output
  int64_t mostSvgShapes = kMostSvgShapes;       // above this, an SVG is refused
  int64_t memoryBudget = kPreviewMemoryBudget;  // for the PNG's bands
  // The script as the conversion drew it while writing it, if it did: its
  // extent and tally are taken from there, and a PNG of its cells is
  // drawn from there, without reading the script back.
  const DrawnScript* drawn = nullptr;
  // Whether a script is read as a conversion's echo is (its lines read
  // ahead on threads of their own) where the threads fit; the same
  // picture either way.
  bool readAhead = true;
  // Whether the rows of a PNG in bands are kept while its palette is
  // chosen (where they fit), rather than each band drawn again for them;
  // the same picture either way.
  bool keepRows = true;
  // Whether the shapes of a PNG in bands are kept from the first band's
  // reading (where they fit) to draw the others, rather than the script
  // read again for each; the same picture either way.
  bool keepShapes = true;
  // The threads of its own a PNG in bands whose shapes are kept draws its
  // bands on beside this one, at most, where their stacks and bands fit;
  // the same picture on any number.
  int bandThreads = kPreviewBandThreads;
  // The threads a large PNG's image data is made and deflated on, at
  // most, where their stacks and pieces fit; the same file on any number.
  int deflateThreads = kPreviewDeflateThreads;
};

// Draws the script at `scriptPath` into the picture file `previewPath`,
// reading the script twice (its extent first, then its shapes; a PNG too
// large for one band of memory once more per band), so memory does not
// grow with its length or the picture's size. Where the conversion drew
// the script as it wrote it (`drawn`), the first reading is that drawing,
// and a PNG whose pixels are the picture's cells is drawn from them
// without reading the script at all. The picture is written beside its place
// and renamed into it once complete: a failure leaves what was there. The
// summary goes to standard output, skipped commands and faults to standard
// error. Returns the exit status: 0, or 1 when no preview was made.
int WritePreview(Platform& platform, const PreviewRequest& request);

}  // namespace pixtrace
