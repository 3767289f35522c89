/*
 * Turns a run-time error into a message on the console and a decision whether the run goes on. The
 * message comes first, in light red; then error 70, the other file errors and all remaining
 * numbers each take their own branch. Every branch closes both files before returning, so that a
 * next attempt can open them again.
 */
#include "session/recover.h"

#include "base/message_table.h"
#include "session/run_state.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

// The errors after which the user may name another file. Error 70 is one of
// them too, with its own wording.
bool IsFileError(ErrorNumber errorNumber) {
  switch (errorNumber) {
    case ErrorNumber::badFileNumber:
    case ErrorNumber::fileNotFound:
    case ErrorNumber::fileAlreadyOpen:
    case ErrorNumber::fileAlreadyExists:
    case ErrorNumber::diskFull:
    case ErrorNumber::badRecordNumber:
    case ErrorNumber::badFileName:
    case ErrorNumber::diskNotReady:
    case ErrorNumber::diskMediaError:
    case ErrorNumber::pathFileAccessError:
    case ErrorNumber::pathNotFound: return true;
    // Also catches numbers outside the enum, such as a cast 0 or 77, which therefore end the run.
    default: return false;
  }
}

// One blank and the path, each its own item, ending the line.
void WritePathLine(Console& console, const std::string& path) {
  console.SetColors(pc::kLightGrey, pc::kBlack);
  // As separate items, a path too long for the line moves down whole: "File not found" and the
  // blank take 15 of 80 columns, so 66 characters wrap.
  WriteText(console, " ", Separator::none);
  WriteText(console, path, Separator::lineEnd);
}

}  // namespace

Recovery RecoverFromError(RunState& state, ErrorNumber errorNumber) {
  Console& console = state.console;
  // Ends a line left open, such as "Y= 480"; at the start of a line it gives an empty one.
  WriteSeparator(console, Separator::lineEnd);
  console.SetColors(pc::kLightRed, pc::kBlack);
  WriteText(console, MessageText(errorNumber), Separator::none);

  // Must be tested here, since IsFileError returns false for this number and the run would end.
  if (errorNumber == ErrorNumber::diskWriteProtected) {
    WriteText(console, " or file already open", Separator::lineEnd);
    WritePathLine(console, state.bitmapPath);
    CloseBothFiles(state.bitmapFile, state.scriptFile);
    return Recovery::filePrompt;
  }
  if (IsFileError(errorNumber)) {
    WritePathLine(console, state.bitmapPath);
    WriteSeparator(console, Separator::lineEnd);
    CloseBothFiles(state.bitmapFile, state.scriptFile);
    return Recovery::filePrompt;
  }
  // No path here, and the console stays light red.
  WriteSeparator(console, Separator::lineEnd);
  CloseBothFiles(state.bitmapFile, state.scriptFile);
  return Recovery::endRun;
}

}  // namespace pixtrace
