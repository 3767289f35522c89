#pragma once

#include <functional>
#include <optional>

#include "bitmap/picture_source.h"
#include "io/files.h"
#include "pipeline/pixel_phase.h"
#include "pipeline/run_records.h"
#include "text/console.h"

namespace pixtrace {

// What a front end adds to an attempt: the settings, asked between the
// halves of the header scan (after the bits-per-pixel byte, before the
// skip), and what it takes of the picture, or adds to the pixel phase,
// once the file stands at the pixel data.
struct AttemptSteps {
  std::function<void()> settle;
  std::function<void(PixelRun&)> pictureReady;
  // Where given, the pixel phase itself in place of RunPixelPhase (a run
  // drawn by layers).
  std::function<MemoryMode(PixelRun&)> pixelPhase;
  // Once the file is open, before its header is scanned: a front end that
  // reads other formats takes a picture the bitmap road does not, runs its
  // pixel phase and returns the mode taken; nothing for a bitmap of this
  // road.
  std::function<std::optional<MemoryMode>(BitmapFile&)> otherPicture = nullptr;
  // What the pixel phase reads in place of the bitmap's own rows (its
  // values remapped by a selection); not given: the bitmap itself.
  std::function<PictureSource&(PictureSource&)> readInstead = nullptr;
};

// One attempt at the bitmap `records.bitmapPath`, as both front ends run it:
// the existence probe, the byte-wise open, the header scan with `steps`
// between its halves, the picture, and the pixel phase into `target` (`merge`
// and `beyond` as RunPixelPhase takes them, with
// progress lines on `console`, none: silent). A refusal of the scan closes
// the bitmap and raises RunRefused; an error raises RunError. Returns the
// mode taken.
MemoryMode RunBitmapAttempt(RunRecords& records, Console* console, const AttemptSteps& steps,
                            const ScriptTarget& target, bool merge = false,
                            BeyondGridBounds beyond = BeyondGridBounds::subscriptError);

}  // namespace pixtrace
