#include "app/recover.h"

#include "text/text_writer.h"
#include "base/message_table.h"
#include "model/run_state.h"

namespace pixtrace {

namespace {

constexpr int kDiskWriteProtected = 70;

// The errors after which the user may name another file. Error 70 is one of
// them too, with its own wording.
bool IsFileError(int errorNumber) {
  switch (errorNumber) {
    case 52: case 53: case 55: case 58: case 61: case 63:
    case 64: case 71: case 72: case 75: case 76:
      return true;
    default:
      return false;
  }
}

// The message stands for the error being reported; a close that fails now
// (the last lines of the script on a full disk) must not hide it.
void CloseBothFiles(RunState& state) {
  state.bitmapFile.Close();
  state.scriptFile.CloseQuietly();
}

// One blank and the path, each its own item, ending the line.
void WritePathLine(Console& console, const std::string& path) {
  console.SetColors(7, 0);
  WriteText(console, " ", Separator::none);
  WriteText(console, path, Separator::lineEnd);
}

}  // namespace

Recovery RecoverFromError(RunState& state, int errorNumber) {
  Console& console = state.console;
  const auto& messages = MessageTable();
  // Numbers outside the table do not occur; should one ever come, it is
  // shown as an internal error rather than read past the table.
  const bool known = errorNumber >= 1 && errorNumber < static_cast<int>(messages.size());
  const std::string_view message = known ? messages[static_cast<std::size_t>(errorNumber)]
                                         : messages[51];

  WriteSeparator(console, Separator::lineEnd);
  console.SetColors(12, 0);
  WriteText(console, message, Separator::none);

  if (errorNumber == kDiskWriteProtected) {
    WriteText(console, " or file already open", Separator::lineEnd);
    WritePathLine(console, state.bitmapPath);
    CloseBothFiles(state);
    return Recovery::filePrompt;
  }
  if (IsFileError(errorNumber)) {
    WritePathLine(console, state.bitmapPath);
    WriteSeparator(console, Separator::lineEnd);
    CloseBothFiles(state);
    return Recovery::filePrompt;
  }
  WriteSeparator(console, Separator::lineEnd);
  CloseBothFiles(state);
  return Recovery::endRun;
}

}  // namespace pixtrace
