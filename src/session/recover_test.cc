#include "session/recover.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "os/platform-fake.h"
#include "session/run_state.h"
#include "support/terminal_transcript.h"
#include "text/text_writer.h"

namespace pixtrace {
namespace {

class Recover : public ::testing::Test {
 protected:
  Recover() {
    fake.outputIsTerminal = true;
    state = std::make_unique<RunState>(fake);
    state->console.SetColors(7, 0);
    Screen();
  }
  // What the console showed since the last call.
  std::string Screen() {
    state->console.Flush();
    std::string shown = test::DecodeTerminal(fake.output);
    fake.output.clear();
    return shown;
  }
  void OpenBothFiles() {
    fake.files["X.BMP"] = "BM";
    state->bitmapFile.Open("X.BMP");
    state->scriptFile.Open("BMP.SCR", state->bitmapFile);
  }

  FakePlatform fake;
  std::unique_ptr<RunState> state;
};

struct RecoveryCase {
  ErrorNumber number;
  std::string shown;
  Recovery outcome;
};

class RecoverCases : public Recover, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(RecoverCases, ShowTheMessageWithThePathAndCloseBothFiles) {
  const RecoveryCase& c = GetParam();
  state->bitmapPath = "X.BMP";
  OpenBothFiles();
  EXPECT_EQ(RecoverFromError(*state, c.number), c.outcome);
  EXPECT_EQ(Screen(), c.shown);
  EXPECT_FALSE(state->bitmapFile.isOpen());
  EXPECT_FALSE(state->scriptFile.isOpen());
  EXPECT_EQ(state->console.foreground(), c.outcome == Recovery::endRun ? 12 : 7);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, RecoverCases,
    ::testing::Values(
        RecoveryCase{ErrorNumber::fileNotFound, "\n<12>File not found<7> X.BMP\n\n",
                     Recovery::filePrompt},
        RecoveryCase{ErrorNumber::pathNotFound, "\n<12>Path not Found<7> X.BMP\n\n",
                     Recovery::filePrompt},
        RecoveryCase{ErrorNumber::diskFull, "\n<12>Disk full<7> X.BMP\n\n", Recovery::filePrompt},
        RecoveryCase{ErrorNumber::diskWriteProtected,
                     "\n<12>Disk write protected or file already open\n<7> X.BMP\n",
                     Recovery::filePrompt},
        RecoveryCase{ErrorNumber::illegalFunctionCall, "\n<12>Illegal function call ***\n",
                     Recovery::endRun},
        RecoveryCase{ErrorNumber::inputPastEnd, "\n<12>Input past end\n", Recovery::endRun},
        RecoveryCase{ErrorNumber::deviceIoError, "\n<12>Device I/O error\n", Recovery::endRun},
        RecoveryCase{ErrorNumber::subscriptOutOfRange, "\n<12>Subscript out of range\n",
                     Recovery::endRun},
        // A number of the table that is never raised still shows its text.
        RecoveryCase{static_cast<ErrorNumber>(15), "\n<12>String to long\n", Recovery::endRun}));

TEST_F(Recover, EmptyPathLeavesTheBlankAfterTheMessage) {
  state->bitmapPath = "";
  EXPECT_EQ(RecoverFromError(*state, ErrorNumber::badFileNumber), Recovery::filePrompt);
  EXPECT_EQ(Screen(), "\n<12>Bad file number<7> \n\n");
}

TEST_F(Recover, OnlyTheFileErrorsReturnToTheFilePrompt) {
  const std::set<int> fileErrors = {52, 53, 55, 58, 61, 63, 64, 70, 71, 72, 75, 76};
  for (int number = 1; number <= 76; ++number) {
    const Recovery expected = fileErrors.count(number) ? Recovery::filePrompt : Recovery::endRun;
    EXPECT_EQ(RecoverFromError(*state, static_cast<ErrorNumber>(number)), expected)
        << "error " << number;
  }
}

// Numbers outside the table never come; should one, it reads nothing past
// the table and ends the run.
TEST_F(Recover, NumberOutsideTheTableEndsTheRun) {
  for (int number : {0, -1, 77, 1000}) {
    state->console.SetColors(7, 0);
    Screen();
    EXPECT_EQ(RecoverFromError(*state, static_cast<ErrorNumber>(number)), Recovery::endRun)
        << number;
    EXPECT_EQ(Screen(), "\n<12>Internal error\n") << number;
  }
}

TEST_F(Recover, MessageEndsAnOpenLineWithoutAnEmptyOne) {
  state->bitmapPath = "X.BMP";
  WriteText(state->console, "Y= 480", Separator::none);
  RecoverFromError(*state, ErrorNumber::illegalFunctionCall);
  EXPECT_EQ(Screen(), "Y= 480\n<12>Illegal function call ***\n");
}

// The blank and the path are items of their own: a path that does not fit
// the rest of the message line starts the next one.
TEST_F(Recover, LongPathStartsANewLine) {
  state->bitmapPath = std::string(62, 'p') + ".bmp";  // 66 characters, 65 left
  RecoverFromError(*state, ErrorNumber::fileNotFound);
  EXPECT_EQ(Screen(), "\n<12>File not found<7> \n" + state->bitmapPath + "\n\n");
}

// The error being reported comes first: the script's last bytes failing on
// a full disk while it is closed change nothing.
TEST_F(Recover, FailingCloseOfTheScriptIsIgnored) {
  state->bitmapPath = "X.BMP";
  OpenBothFiles();
  WriteText(state->scriptFile, "SET UNDO_LOG ON;", Separator::lineEnd);
  fake.writeFailsAfter = 0;
  fake.closeError = ErrorNumber::diskFull;
  EXPECT_EQ(RecoverFromError(*state, ErrorNumber::illegalFunctionCall), Recovery::endRun);
  EXPECT_EQ(Screen(), "\n<12>Illegal function call ***\n");
  EXPECT_FALSE(state->scriptFile.isOpen());
}

// Lines written before the error stay in the script.
TEST_F(Recover, ScriptKeepsItsLines) {
  state->bitmapPath = "X.BMP";
  OpenBothFiles();
  WriteText(state->scriptFile, "Grid Mil ;", Separator::lineEnd);
  RecoverFromError(*state, ErrorNumber::diskFull);
  EXPECT_EQ(fake.files["BMP.SCR"], "Grid Mil ;\r\n");
}

TEST_F(Recover, ClosedFilesCanBeOpenedAgain) {
  state->bitmapPath = "X.BMP";
  OpenBothFiles();
  RecoverFromError(*state, ErrorNumber::fileNotFound);
  EXPECT_NO_THROW(OpenBothFiles());
}

}  // namespace
}  // namespace pixtrace
