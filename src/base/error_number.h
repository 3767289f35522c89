#pragma once

namespace pixtrace {

// The run-time errors the program raises or treats apart, by their number in
// the message table (the name is the table's text). Every number 1..76 has
// a text; only these are ever raised.
enum class ErrorNumber : int {
  illegalFunctionCall = 5,  // also the code of an empty read
  overflow = 6,
  outOfMemory = 7,
  subscriptOutOfRange = 9,
  divisionByZero = 11,
  internalError = 51,
  badFileNumber = 52,
  fileNotFound = 53,
  fileAlreadyOpen = 55,
  deviceIoError = 57,
  fileAlreadyExists = 58,
  diskFull = 61,
  inputPastEnd = 62,
  badRecordNumber = 63,
  badFileName = 64,
  tooManyFiles = 67,
  deviceUnavailable = 68,
  diskWriteProtected = 70,
  diskNotReady = 71,
  diskMediaError = 72,
  pathFileAccessError = 75,
  pathNotFound = 76,
};

}  // namespace pixtrace
