/*
 * Holds the message texts in one array indexed by error number, and looks them up with a guard for
 * numbers the array does not cover. Texts repeat, so a text does not lead back to a single number.
 */
#include "base/message_table.h"

namespace pixtrace {

// The array is static, so the reference and the views into it stay valid for the whole run.
// Position is the only link between number and text: an entry inserted or dropped shifts all those
// after it. Too few entries would still compile and leave empty texts at the end.
const std::array<std::string_view, 77>& MessageTable() {
  // The texts are the program's own, spelling included ("String to long",
  // "FOR without NEXT2", "To many files"); users and scripts match them.
  static constexpr std::array<std::string_view, 77> kMessages = {
      "No error",  // 0: no error has this number, so it is never shown
      // 1..10
      "NEXT without FOR", "Syntax error", "Return without GOSUB", "Out of data",
      "Illegal function call ***", "Overflow", "Out of memory", "Undefined line",
      "Subscript out of range", "Duplicate definition",
      // 11..20
      "Division by zero", "Illegal direct", "type mismatch", "Out of string space",
      "String to long", "String formula too complex", "Can't continue", "Undefined user function",
      "No RESUME", "Resume without error",
      // 21..30
      "Unprintable error", "Missing operand", "Line buffer overflow", "Device timeout",
      "Device fault", "FOR without NEXT2", "Out of paper", "Unprintable error",
      "WHILE without WEND", "WEND without WHILE",
      // 31..49
      "Undefined user function", "Undefined user function", "Undefined user function",
      "Undefined user function", "Undefined user function", "Undefined user function",
      "Undefined user function", "Undefined user function", "Undefined user function",
      "Undefined user function", "Undefined user function", "Undefined user function",
      "Undefined user function", "Undefined user function", "Undefined user function",
      "Undefined user function", "Undefined user function", "Undefined user function",
      "Undefined user function",
      // 50..60
      "Field overflow", "Internal error", "Bad file number", "File not found", "Bad file mode",
      "File already open", "Unprintable error", "Device I/O error", "File already exists",
      "Undefined user function", "Undefined user function",
      // 61..70
      "Disk full", "Input past end", "Bad record number", "Bad file name", "Unprintable error",
      "Direct statement in file", "To many files", "Device Unavailable",
      "Communication buffer overflow", "Disk write protected",
      // 71..76
      "Disk not ready", "Disk media error", "Not defined", "Rename across disks",
      "Path/file access error", "Path not Found"};
  return kMessages;
}

std::string_view MessageText(ErrorNumber number) {
  const auto& messages = MessageTable();
  // A negative number becomes a huge unsigned index here, so the one upper bound below catches it
  // too.
  const auto index = static_cast<std::size_t>(number);
  // Index 0 is turned away as well, although the table has an entry there. So 53 gives "File not
  // found", while 0, 77 and -1 all give entry 51.
  if (index == 0 || index >= messages.size()) {
    return messages[static_cast<std::size_t>(ErrorNumber::internalError)];
  }
  return messages[index];
}

}  // namespace pixtrace
