#include "pipeline/pixel_phase.h"

#include <cmath>
#include <memory>
#include <string_view>

#include "bitmap/unpack_packed_row.h"
#include "model/grid_memory.h"
#include "pipeline/mark_contours.h"
#include "pipeline/pixel_rows.h"
#include "pipeline/whole_image_marks.h"
#include "script/preamble.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

void WriteLine(Console& console, std::string_view text) {
  WriteText(console, text, Separator::lineEnd);
}

void ShowLineByLineNotices(Console* shown) {
  if (shown == nullptr) return;
  Console& console = *shown;
  console.SetColors(pc::kLightBlue, pc::kBlack);
  WriteLine(console,
            "Der freie DOS-Speicherplatz reicht NICHT f\x81"
            "r ein zweidimensionales Array!");
  WriteLine(console, "Not enough DOS-Memory for a 2-dim. array!");
  console.SetColors(pc::kLightGreen, pc::kBlack);
  WriteLine(console, "Ich mach's zeilenweise, ohne Kontur-Layer (199)");
  WriteLine(console, "I'll do it line by line without contour layer (199)");
  console.SetColors(pc::kLightGrey, pc::kBlack);
}

// The marks of whole-image mode for rows 0..height and columns 0..rowPixels:
// packed where the picture allows it and the rows are not merged (merging
// reads the rows' marks in the byte grid), in a window of rows unless the
// wires (which walk the whole picture) are asked for; else the byte grid.
// Either way an earlier attempt's grid goes first, so that its memory is
// free.
std::unique_ptr<WholeImageMarks> CreateWholeImageMarks(PixelRun& run, bool merge) {
  const BitmapGeometry& geometry = run.geometry();
  if (!merge && run.gridRoad != GridRoad::bytesOnly &&
      FitsPackedMarks(geometry, run.masks, run.settings.colorFilter)) {
    run.markGrid = MarkGrid();
    const ContourStyle contour = run.settings.contour;
    if (run.gridRoad == GridRoad::packedWhereItFits && contour != ContourStyle::wires) {
      return std::make_unique<PackedWindowMarks>(geometry.height, geometry.rowPixels,
                                                 geometry.width, contour == ContourStyle::circles);
    }
    return std::make_unique<PackedBitMarks>(geometry.height, geometry.rowPixels);
  }
  run.markGrid.Create(geometry.height, geometry.rowPixels);
  return std::make_unique<ByteGridMarks>(run.markGrid);
}

}  // namespace

MemoryMode RunPixelPhase(PixelRun& run, const ScriptTarget& target, bool merge,
                         BeyondGridBounds beyond) {
  const BitmapGeometry& geometry = run.geometry();
  // 64-bit, so a picture beyond 32 bits is judged by its real size.
  const int64_t gridEstimate = GridEstimate(geometry.rowPixels, geometry.height);
  const auto freeMemory =
      static_cast<float>(run.platform.FreeMemoryFor(static_cast<double>(gridEstimate)));
  run.scriptFile.Open(target, run.bitmapFile);
  WritePreamble(run.scriptFile, run.settings, run.unitNames);

  const bool lineByLineBeyond = beyond == BeyondGridBounds::lineByLine;
  const bool wholeImage =
      static_cast<double>(gridEstimate) < static_cast<double>(freeMemory) &&
      (!lineByLineBeyond || WithinGridBounds(geometry.rowPixels, geometry.height));
  if (wholeImage) {
    const std::unique_ptr<WholeImageMarks> marks = CreateWholeImageMarks(run, merge);
    RunRows(run, marks.get(), merge);
    MarkContours(run, *marks);
  } else {
    ShowLineByLineNotices(run.console);
    if (lineByLineBeyond) {
      run.markGrid.CreateOneRow(geometry.rowPixels);
    } else {
      run.markGrid.Create(0, geometry.rowPixels);
    }
    RunRows(run, nullptr, merge);
  }

  WriteClosing(run.scriptFile);
  // The script's last bytes reach the disk here; a failure is an error
  // like any other write.
  run.scriptFile.Close();
  run.bitmapFile.Close();
  return wholeImage ? MemoryMode::wholeImage : MemoryMode::lineByLine;
}

bool WithinGridBounds(int32_t rowPixels, int32_t height) {
  return rowPixels <= kLargestGridBound && height <= kLargestGridBound;
}

int64_t GridEstimate(int32_t rowPixels, int32_t height) {
  const int64_t cells = (static_cast<int64_t>(rowPixels) + 1) * (static_cast<int64_t>(height) + 1);
  const double bytes = static_cast<double>(cells * 4);
  // 1 % more, with 1.01 held in single precision.
  return static_cast<int64_t>(std::nearbyint(bytes * static_cast<double>(1.01f)));
}

}  // namespace pixtrace
