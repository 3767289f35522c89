/*
 * Compares the message table with a second, independent copy of its texts, grouped by starting
 * number, then checks the form of each entry. A changed, shifted or missing text fails at its own
 * number.
 */
#include "base/message_table.h"

#include <gtest/gtest.h>

#include <string>

namespace pixtrace {
namespace {

// A run of consecutive numbers: the first text belongs to `first`, the next to `first` + 1, and so
// on.
struct MessageRange {
  int first;
  std::vector<std::string> texts;
};

// Every text as users know it, misspellings included.
const std::vector<MessageRange> kMessages = {
    {1,
     {"NEXT without FOR", "Syntax error", "Return without GOSUB", "Out of data",
      "Illegal function call ***", "Overflow", "Out of memory", "Undefined line",
      "Subscript out of range", "Duplicate definition"}},
    {11,
     {"Division by zero", "Illegal direct", "type mismatch", "Out of string space",
      "String to long", "String formula too complex", "Can't continue", "Undefined user function",
      "No RESUME", "Resume without error"}},
    {21,
     {"Unprintable error", "Missing operand", "Line buffer overflow", "Device timeout",
      "Device fault", "FOR without NEXT2", "Out of paper", "Unprintable error",
      "WHILE without WEND", "WEND without WHILE"}},
    {31, std::vector<std::string>(19, "Undefined user function")},
    {50,
     {"Field overflow", "Internal error", "Bad file number", "File not found", "Bad file mode",
      "File already open", "Unprintable error", "Device I/O error", "File already exists",
      "Undefined user function", "Undefined user function"}},
    {61,
     {"Disk full", "Input past end", "Bad record number", "Bad file name", "Unprintable error",
      "Direct statement in file", "To many files", "Device Unavailable",
      "Communication buffer overflow", "Disk write protected"}},
    {71,
     {"Disk not ready", "Disk media error", "Not defined", "Rename across disks",
      "Path/file access error", "Path not Found"}},
};

TEST(MessageTable, HoldsEveryTextAtItsNumber) {
  const auto& table = MessageTable();
  int checked = 0;
  for (const MessageRange& range : kMessages) {
    for (std::size_t i = 0; i < range.texts.size(); ++i) {
      // In the range from 61, for example, index 6 is error 67, "To many files".
      const int number = range.first + static_cast<int>(i);
      EXPECT_EQ(table[static_cast<std::size_t>(number)], range.texts[i]) << "error " << number;
      ++checked;
    }
  }
  // Guards the expected list itself: the ranges hold 10 + 10 + 10 + 19 + 11 + 10 + 6 texts, so one
  // lost from the end of a range is noticed. Entry 0 is left out.
  EXPECT_EQ(checked, 76);
}

// Unlike the comparison above, this loop also covers entry 0.
TEST(MessageTable, EveryEntryIsFilledWithoutOuterBlanks) {
  for (std::string_view text : MessageTable()) {
    // This check has to stop the test, because front() and back() on an empty view are undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.front(), ' ') << text;
    EXPECT_NE(text.back(), ' ') << text;
  }
}

}  // namespace
}  // namespace pixtrace
