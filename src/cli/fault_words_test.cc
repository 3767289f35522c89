/*
 * Checks the sentences for failed conversions from two sides. A sweep pairs the kinds of fault
 * with the listed error numbers and looks for text that must not appear, while the second test
 * fixes the exact words of two file faults and which side a fault belongs to.
 */
#include "cli/fault_words.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <string>

#include "base/message_table.h"

namespace pixtrace {
namespace {

// The numbers the sweep tries with each kind; one that is not listed is not covered.
constexpr ErrorNumber kRaised[] = {
    ErrorNumber::illegalFunctionCall, ErrorNumber::overflow,
    ErrorNumber::outOfMemory,         ErrorNumber::subscriptOutOfRange,
    ErrorNumber::divisionByZero,      ErrorNumber::internalError,
    ErrorNumber::badFileNumber,       ErrorNumber::fileNotFound,
    ErrorNumber::fileAlreadyOpen,     ErrorNumber::deviceIoError,
    ErrorNumber::fileAlreadyExists,   ErrorNumber::diskFull,
    ErrorNumber::inputPastEnd,        ErrorNumber::badRecordNumber,
    ErrorNumber::badFileName,         ErrorNumber::tooManyFiles,
    ErrorNumber::deviceUnavailable,   ErrorNumber::diskWriteProtected,
    ErrorNumber::diskNotReady,        ErrorNumber::diskMediaError,
    ErrorNumber::pathFileAccessError, ErrorNumber::pathNotFound};

// Whatever the facts and the number, the words are plain English: none of
// the dialog's message table, no error number.
TEST(FaultWords, NeverTheDialogsMessagesOrNumbers) {
  // Walks the kinds by their integer values from 0, so a kind declared after sameFile would be
  // left out until this bound is moved.
  for (int kind = 0; kind <= static_cast<int>(FaultKind::sameFile); ++kind) {
    for (const ErrorNumber number : kRaised) {
      // The last field is the errno; 0 makes the file faults take the one mapped from the number.
      const Fault fault{static_cast<FaultKind>(kind), 3, 4, 0};
      const std::string words = FaultWords(number, fault, BitmapGeometry{});
      SCOPED_TRACE(words);
      EXPECT_FALSE(words.empty());
      EXPECT_EQ(words.find('\n'), std::string::npos);
      // An empty text is found in every string, so MessageText has to return something for each
      // number from 1 to 76.
      for (int n = 1; n <= 76; ++n)
        EXPECT_EQ(words.find(MessageText(static_cast<ErrorNumber>(n))), std::string::npos) << n;
      EXPECT_EQ(words.find("error " + std::to_string(static_cast<int>(number))), std::string::npos);
      EXPECT_EQ(words.find("Error"), std::string::npos);
    }
  }
}

TEST(FaultWords, FileFaultsInTheSystemsWords) {
  // With an errno in the fault the number plays no part: the words are strerror's for EACCES, and
  // so depend on the C library and its locale.
  EXPECT_EQ(FaultWords(ErrorNumber::pathFileAccessError, {FaultKind::cannotCreate, 0, 0, EACCES},
                       BitmapGeometry{}),
            "cannot create: Permission denied");
  // Without the system's errno, the one its number stands for.
  EXPECT_EQ(FaultWords(ErrorNumber::diskFull, {FaultKind::cannotWrite}, BitmapGeometry{}),
            "cannot write: No space left on device");
  EXPECT_TRUE(IsScriptFault({FaultKind::sameFile}));
  EXPECT_FALSE(IsScriptFault({FaultKind::cannotOpen}));
}

}  // namespace
}  // namespace pixtrace
