/*
 * Runs one attempt from probing the bitmap to the pixel phase, calling the front end's optional
 * steps at fixed points between. Each scan half may refuse, which closes the file and throws
 * before any later step runs.
 */
#include "pipeline/bitmap_attempt.h"

#include <optional>

#include "base/run_error.h"
#include "bitmap/bmp_picture.h"
#include "bitmap/header_scan.h"

namespace pixtrace {

namespace {

// A refusal ends the attempt with the bitmap closed; the script is not
// open yet.
void EndOnRefusal(BitmapFile& bitmap, const std::optional<Fault>& refusal) {
  if (!refusal) return;
  bitmap.Close();
  throw RunRefused{*refusal};
}

}  // namespace

MemoryMode RunBitmapAttempt(RunRecords& records, Console* console, const AttemptSteps& steps,
                            const ScriptTarget& target, bool merge, BeyondGridBounds beyond) {
  BitmapFile& bitmap = records.bitmapFile;
  bitmap.Probe(records.bitmapPath);
  bitmap.Open(records.bitmapPath);
  if (steps.otherPicture) {
    // A mode returned here ends the attempt, so neither the header scan nor `settle` runs for that
    // picture.
    if (const std::optional<MemoryMode> mode = steps.otherPicture(bitmap)) return *mode;
  }
  EndOnRefusal(bitmap, ScanHeaderFields(bitmap, records.geometry));
  if (steps.settle) steps.settle();
  // The scan's second half comes after `settle`, and leaves the file at the pixel data that
  // BmpPicture reads.
  EndOnRefusal(bitmap, SkipToPixelData(bitmap, records.geometry, records.masks));
  BmpPicture bmp(bitmap, records.geometry);
  PictureSource& picture = steps.readInstead ? steps.readInstead(bmp) : bmp;
  PixelRun run = records.PixelRunOf(picture, console);
  if (steps.pictureReady) steps.pictureReady(run);
  if (steps.pixelPhase) return steps.pixelPhase(run);
  return RunPixelPhase(run, target, merge, beyond);
}

}  // namespace pixtrace
