/*
 * Turns a failed conversion into one line of English. The kind of fault decides first and fills
 * its sentence with the fault's figures; a fault without a kind is worded from the error number
 * alone. Failed file operations share one path to strerror, which takes the fault's own errno if
 * it has one and otherwise an errno mapped from the number. The functions keep no state and build
 * each text as a new string.
 */
#include "cli/fault_words.h"

#include <errno.h>

#include <cstring>
#include <string>

#include "bitmap/header_scan.h"
#include "cli/pixel_row_faults.h"

namespace pixtrace {

namespace {

// The errno that the platform's table maps to `number`, for a platform
// that names no errno of its own (the in-memory one of the tests).
int ErrnoOfNumber(ErrorNumber number) {
  // Several numbers may share an errno, as the two "not found" ones do. A number without a case
  // here, such as deviceIoError, is told as a general input/output error.
  switch (number) {
    case ErrorNumber::fileNotFound:
    case ErrorNumber::pathNotFound: return ENOENT;
    case ErrorNumber::pathFileAccessError: return EACCES;
    case ErrorNumber::diskWriteProtected: return EROFS;
    case ErrorNumber::diskFull: return ENOSPC;
    case ErrorNumber::badFileName: return ENAMETOOLONG;
    case ErrorNumber::tooManyFiles: return EMFILE;
    case ErrorNumber::deviceUnavailable: return ENXIO;
    case ErrorNumber::fileAlreadyOpen: return EBUSY;
    default: return EIO;
  }
}

// The system's words for a failed file operation.
std::string SystemWords(ErrorNumber number, const Fault& fault) {
  // Comes before the look at systemError, so these words are given even when the fault carries an
  // errno.
  if (number == ErrorNumber::badFileNumber) return "the name is empty";
  // Only without an errno does badFileName mean a NUL byte; with one, the system's own words below
  // are used.
  if (fault.systemError == 0 && number == ErrorNumber::badFileName) {
    return "the name holds a NUL byte";
  }
  // strerror may reuse its buffer at the next call, so its text is copied into the returned string
  // at once.
  return std::strerror(fault.systemError != 0 ? fault.systemError : ErrnoOfNumber(number));
}

std::string Figure(int64_t value) { return std::to_string(value); }

std::string RowOf(const Fault& fault) {
  return "row " + Figure(fault.figure) + " of " + Figure(fault.of);
}

// figure is the number of bytes the file gave. With 29 the last field is cut off and the header is
// named; with 30 the fields are complete, and what is missing lies between them and the pixels.
std::string HeaderEnd(const Fault& fault) {
  // The header's fields end with the bits per pixel (byte 29) and its byte 30.
  if (fault.figure < 30)
    return "the file ends inside the header (after " + Figure(fault.figure) + " bytes)";
  return "the file ends before its pixel data (after " + Figure(fault.figure) + " bytes)";
}

// Only exactly 1 takes the singular: "1 bit", but "0 bits" and "8 bits".
std::string Bits(int64_t bits) { return Figure(bits) + (bits == 1 ? " bit" : " bits"); }

// For this kind figure holds the compression code of the header and of holds the bits per pixel.
// The code is looked up together with the header size, and the second half of the pair found is
// the name shown.
std::string Compression(const Fault& fault, const BitmapGeometry& geometry) {
  const std::string name =
      CompressionName(static_cast<uint32_t>(fault.figure), geometry.headerSize).second;
  return "the pixel data is compressed (" + name + ") at " + Bits(fault.of) +
         " per pixel and cannot be read: save the BMP file uncompressed";
}

// One kind covers two refusals, told apart by the sign: a height of -480 is reported as rows
// stored top down, a positive one as beyond the limit.
std::string TooHigh(const Fault& fault) {
  if (fault.figure < 0) {
    return "the rows are stored top down (height " + Figure(fault.figure) +
           "), which the BMP reader does not take";
  }
  return "the picture is too high: " + Figure(fault.figure) + " pixels (at most 16777215)";
}

// A run-time error that came without facts.
std::string NumberWords(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::outOfMemory: return "not enough memory for the picture";
    case ErrorNumber::subscriptOutOfRange:
      return "the picture does not fit the mark grid: its stored rows hold fewer pixels than "
             "its width, or it has more than 32767 rows or pixels a row";
    case ErrorNumber::illegalFunctionCall: return "the file ends before the picture is complete";
    case ErrorNumber::overflow:
    case ErrorNumber::divisionByZero: return "the header's figures cannot be worked with";
    case ErrorNumber::internalError: return "internal error: the conversion asked for input";
    case ErrorNumber::badFileNumber:
    // The empty Fault has no errno, so badFileName is told as a NUL byte here, and the numbers of
    // the default case get their words through ErrnoOfNumber.
    case ErrorNumber::badFileName: return "cannot open: " + SystemWords(number, Fault{});
    default: return "cannot read: " + SystemWords(number, Fault{});
  }
}

}  // namespace

// A kind not listed, cannotOpen and cannotRead among them, counts as the picture's. A new kind
// raised while writing the script has to be added here, or the message would lead with the wrong
// file.
bool IsScriptFault(const Fault& fault) {
  return fault.kind == FaultKind::cannotCreate || fault.kind == FaultKind::cannotWrite ||
         fault.kind == FaultKind::sameFile;
}

std::string FaultWords(ErrorNumber number, const Fault& fault, const BitmapGeometry& geometry) {
  // There is no default case: a kind that is given no sentence here leaves the switch and is
  // worded from its number.
  switch (fault.kind) {
    case FaultKind::notABitmap: return "not a BMP file: it does not begin with \"BM\"";
    case FaultKind::tooWide:
      return "the picture is too wide: " + Figure(fault.figure) + " pixels (at most 16777215)";
    case FaultKind::tooHigh: return TooHigh(fault);
    case FaultKind::tooManyColors:
      return Figure(fault.figure) +
             " bits per pixel: more than 256 colours, which the BMP reader does not take";
    case FaultKind::compression: return Compression(fault, geometry);
    case FaultKind::endsInsideHeader: return HeaderEnd(fault);
    case FaultKind::heightZero: return "the header gives the picture a height of 0";
    case FaultKind::bitsPerPixelZero: return "the header gives 0 bits per pixel";
    case FaultKind::rowTooLong:
      return "the header's sizes give stored rows of " + Figure(fault.figure) +
             " bytes, more than the program can hold";
    case FaultKind::depthWithoutSlots:
      return Figure(fault.figure) + " bits per pixel cannot be split into pixels (1, 4 and 8 can)";
    case FaultKind::endsInsidePixelData: return FileEndsInsideRowText(fault.figure, fault.of);
    case FaultKind::brokenRunLengths: return "the run-length data is broken in " + RowOf(fault);
    case FaultKind::cannotOpen: return "cannot open: " + SystemWords(number, fault);
    case FaultKind::emptyFile:
      // A figure other than 0 tells a file that has bytes but starts with byte 26 from one that
      // has none.
      if (fault.figure != 0) return "the file begins with the end-of-text mark (byte 26)";
      return "the file is empty";
    case FaultKind::cannotRead:
      // A pipe's picture is held in memory whole, as it cannot be read twice.
      if (number == ErrorNumber::outOfMemory)
        return "the picture from a pipe does not fit in the free memory: give it as a file";
      return "cannot read: " + SystemWords(number, fault);
    case FaultKind::cannotCreate: return "cannot create: " + SystemWords(number, fault);
    case FaultKind::cannotWrite: return "cannot write: " + SystemWords(number, fault);
    case FaultKind::sameFile: return "cannot write the script over the picture being read";
    case FaultKind::none: break;
  }
  return NumberWords(number);
}

}  // namespace pixtrace
