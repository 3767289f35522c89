#pragma once

namespace pixtrace {

struct RunState;

// The header scan in two halves; the run sequence asks the settings between
// them, after the bits-per-pixel byte and before the skip, so the screen and
// the bytes read come in that order whatever gives the settings.

// Reads the freshly opened bitmap byte by byte through the bits-per-pixel
// byte (29 bytes) and builds the geometry up to pixelsPerByte. A file it
// cannot use ends the run with its own message (RunEnded).
void ScanHeaderFields(RunState& state);

// Selects the slot lists for the depth, drops the bytes up to the pixel data
// and returns with the file at the first pixel byte and rowPixels set.
void SkipToPixelData(RunState& state);

// The exit for more than 8 bits per pixel; never returns.
[[noreturn]] void RejectTooManyColors(RunState& state);

}  // namespace pixtrace
