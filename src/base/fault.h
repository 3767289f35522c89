#pragma once

#include <cstdint>

namespace pixtrace {

// What went wrong, as facts: which check failed, its figures and, for a
// file, the system's error. The reader and the files say no more than this;
// each front end words it: the dialog by its own lines or its error number's
// message, the command line as one English line naming the file.
enum class FaultKind : unsigned char {
  none,  // only the error number is known
  // The header scan's refusals: the run ends with the dialog's own lines.
  notABitmap,     // figure: the byte (1 or 2) that is not "B" / "M"
  tooWide,        // figure: the width field as a 32-bit number
  tooHigh,        // figure: the height field as a signed 32-bit number
  tooManyColors,  // figure: bits per pixel
  compression,    // figure: the compression field, of: bits per pixel
  // Faults of the header's figures and of the file's bytes.
  endsInsideHeader,     // figure: the bytes the file holds
  heightZero,           //
  bitsPerPixelZero,     //
  rowTooLong,           // figure: the bytes a stored row would take
  depthWithoutSlots,    // figure: bits per pixel (2, 3, 5, 6, 7) that no slot list splits
  endsInsidePixelData,  // figure: the row (from 1), of: the rows
  brokenRunLengths,     // figure: the row (from 1), of: the rows
  // Faults of a file, with the system's error where it gave one.
  cannotOpen,    // the picture
  emptyFile,     // the picture holds no byte, or starts with the text end mark
  cannotRead,    // the picture
  cannotCreate,  // the script
  cannotWrite,   // the script (a write or its close)
  sameFile,      // the script would be written over the picture being read
};

struct Fault {
  FaultKind kind = FaultKind::none;
  int64_t figure = 0;
  int64_t of = 0;
  int systemError = 0;  // an errno value; 0 where none is known
};

}  // namespace pixtrace
