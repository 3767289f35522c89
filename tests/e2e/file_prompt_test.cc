// The file prompt and its errors, as a user meets them through a pipe.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "process.h"
#include "support/bmp_writer.h"
#include "transcript.h"

namespace pixtrace::testing {
namespace {

// Feeds answers to the dialog through a pipe and compares the end of the transcript, the error
// stream and the folder with what is expected. A PromptCase holds one answer and its outcome, and
// one parameterised test runs it in a fresh folder with an empty file, a file starting with byte
// 0x1A and a directory. Two further tests cover a file that is no bitmap and a second attempt
// after a late failure.
struct PromptCase {
  const char* name;
  std::string answer;  // the line typed at the file prompt
  std::string shown;   // what follows the echoed answer
  // True when the prompt appears again; the test types just one line, so that second prompt meets
  // the end of the input and the program reports it on standard error.
  bool backToPrompt;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class FilePromptErrors : public ::testing::TestWithParam<PromptCase> {};

TEST_P(FilePromptErrors, ShowTheMessageAndGoOnAsTheyShould) {
  const PromptCase& c = GetParam();
  TempFolder folder;
  folder.Write("empty.bmp", "");
  // B is a hex digit, so the literal is split to end the escape after 1a; the length 3 covers
  // 0x1A, B and M.
  folder.Write("eof.bmp", std::string("\x1a"
                                      "BM",
                                      3));
  mkdir((folder / "adir").c_str(), 0755);
  RunResult result = RunWithPipes(folder.path(), c.answer + "\n");
  EXPECT_EQ(result.exitStatus, 0);
  std::string expected = kPrompt + c.answer + "\n" + c.shown;
  if (c.backToPrompt) {
    expected += kPrompt;
    EXPECT_EQ(result.err, "end of input\n");
  } else {
    EXPECT_EQ(result.err, "");
  }
  // Without this the subtraction below would wrap on a short transcript, and substr would throw
  // instead of the check failing.
  ASSERT_GE(result.out.size(), expected.size());
  EXPECT_EQ(result.out.substr(result.out.size() - expected.size()), expected);
  // The file named at the prompt is never created, emptied or changed.
  EXPECT_EQ(folder.Exists("missing.bmp"), false);
  EXPECT_EQ(folder.Read("empty.bmp"), "");
  EXPECT_EQ(folder.Read("eof.bmp"), std::string("\x1a"
                                                "BM",
                                                3));
  EXPECT_FALSE(folder.Exists("BMP.SCR"));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, FilePromptErrors,
    ::testing::Values(
        PromptCase{"EnterAlone", "", "\nBad file number \n\n", true},
        PromptCase{"MissingFile", "missing.bmp", "\nFile not found missing.bmp\n\n", true},
        PromptCase{"MissingFolder", "nodir/x.bmp", "\nPath not Found nodir/x.bmp\n\n", true},
        PromptCase{"MissingFolderWithSlash", "nodir/", "\nPath not Found nodir/\n\n", true},
        PromptCase{"Directory", "adir", "\nPath/file access error adir\n\n", true},
        PromptCase{"EmptyFile", "empty.bmp", "\nInput past end\n", false},
        PromptCase{"EndOfFileMark", "eof.bmp", "\nInput past end\n", false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FilePrompt, NotABitmapEndsTheRunWithQuotedPath) {
  TempFolder folder;
  // Lower-case "bm" must not pass for the signature "BM".
  folder.Write("text.bmp", "bm hello");
  RunResult result = RunWithPipes(folder.path(), "text.bmp\n");
  EXPECT_EQ(result.exitStatus, 0);
  std::string tail = "text.bmp\n\"text.bmp\" ist keine BMP Datei.\n\"text.bmp\" is not a Bitmap.\n";
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
  EXPECT_EQ(folder.Read("text.bmp"), "bm hello");
}

TEST(FilePrompt, SecondAttemptReusesTheEarlierAnswers) {
  TempFolder folder;
  folder.Write("one.bmp", MakeBitmap({8, 2, 1, [](int c, int) { return c % 2; }}));
  // Each attempt fails late: "BMP.SCR" is a folder, error 75. The second
  // attempt's dialog still knows the unit "INCH" of the first one's "D".
  mkdir((folder / "BMP.SCR").c_str(), 0755);
  // The first four lines make up the first attempt and the next five the second; then the input is
  // used up, hence the "end of input" below.
  RunResult result = RunWithPipes(folder.path(), "one.bmp\nD300\n42\n1\none.bmp\nSJ\n\n42\n1\n");
  EXPECT_EQ(CountOf(result.out, "\nPath/file access error one.bmp\n\n" + kPrompt), 2);
  EXPECT_NE(
      result.out.find(
          "Defaultwert [INCH] f\x81r Grid benutzen / use [INCH] as default for grid [J]/N J\n"),
      std::string::npos);
  EXPECT_EQ(result.err, "end of input\n");
}

}  // namespace
}  // namespace pixtrace::testing
