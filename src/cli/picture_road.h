#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "bitmap/color_table.h"
#include "cli/options.h"
#include "model/bitmap_geometry.h"
#include "os/platform.h"
#include "picture/drawn_tally.h"
#include "picture/open_picture.h"
#include "picture/picture_fault.h"
#include "picture/picture_reader.h"
#include "picture/selection.h"

namespace pixtrace {

// Whether a BMP goes the dialog's own road (1, 4 or 8 bits or fewer,
// bottom-up), by its first bytes; every other picture is read by the
// picture readers and drawn as its 1-bit twin.
bool TakesTheBitmapRoad(std::span<const unsigned char> first);

// The facts of a bitmap of the dialog's road that the size options read:
// its pixels and the resolution its header names.
PictureFacts FactsOfBitmap(std::span<const unsigned char> first, const BitmapGeometry& geometry);

// The size an SVG is rendered at, by --dpi, --width and --height.
RenderSize RenderSizeOf(const CommandLine& line);

// The rule of the command line's selection for a picture with `palette`;
// `histogram` is called only for --threshold auto. A value the picture
// cannot have is a usage PictureFault.
template <typename HistogramOf>
DrawRule RuleOf(const Selection& selection, std::span<const uint32_t> palette,
                HistogramOf&& histogram) {
  const ResolvedSelection resolved = selection.kind == Selection::Kind::automatic
                                         ? ResolveSelection(selection, palette, histogram())
                                         : ResolveSelection(selection, palette, Histogram{});
  if (!resolved.refusal.empty()) throw PictureFault(resolved.refusal, true);
  return resolved.rule;
}

// Why a selection drew nothing, and what the picture holds, in one line.
std::string NothingDrawnText(const Selection& selection, const DrawRule& rule,
                             const DrawnTally& tally);

// The twin's band: a quarter of the free memory, within sound bounds.
std::size_t BandBytes(Platform& platform);

}  // namespace pixtrace
