/*
 * Runs the line prompts against a fake platform: a test types its whole input up front, calls one
 * prompt and checks what comes back or what was printed, echo included. A case that expects a
 * retry must also supply a valid line after the bad one, or the read throws InputEnded.
 */
#include "keys/line_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "base/run_error.h"
#include "os/platform-fake.h"

namespace pixtrace {
namespace {

// Members are built in declaration order, and the console needs the platform and the keyboard
// needs both, so the order must stay.
struct Prompting {
  FakePlatform platform;
  Console console{platform};
  Keyboard keyboard{platform, console};
  // Flushes first so that text still held by the console is part of the comparison.
  std::string Out() {
    console.Flush();
    return platform.output;
  }
};

const std::string kInvalid = "\nKorrigieren Sie die Eingabe\n";
const std::string kOverflow =
    "\n\x9A"
    "berlauf\nKorrigieren Sie die Eingabe\n";

// The spaces around MM are dropped from the answer, yet the echo keeps them as typed.
TEST(PromptText, ShowsThePromptUnchangedAndTakesTheText) {
  Prompting p;
  p.platform.Type(" MM  \n");
  EXPECT_EQ(PromptText(p.console, p.keyboard, "Einheit: "), "MM");
  EXPECT_EQ(p.Out(), "Einheit:  MM  \n");
}

TEST(PromptText, InvalidAnswerAsksAgain) {
  Prompting p;
  p.platform.Type("a,b\nab\n");
  EXPECT_EQ(PromptText(p.console, p.keyboard, "T:"), "ab");
  EXPECT_EQ(p.Out(), "T:a,b\n" + kInvalid + "T:ab\n");
}

TEST(PromptText, EmptyLineIsTheEmptyText) {
  Prompting p;
  p.platform.Type("\n");
  EXPECT_EQ(PromptText(p.console, p.keyboard, "T:"), "");
}

struct Int16Case {
  std::string input;
  int16_t value;
  std::string rejections;  // what stands between the first answer and the last prompt
};

class PromptInt16Cases : public ::testing::TestWithParam<Int16Case> {};

TEST_P(PromptInt16Cases, ReadsOrAsksAgain) {
  Prompting p;
  p.platform.Type(GetParam().input);
  EXPECT_EQ(PromptInt16(p.console, p.keyboard, "Layer: "), GetParam().value);
  EXPECT_EQ(p.Out(), GetParam().rejections);
}

// Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. An empty line counts as 0,
// and 40000 is above 32767 and therefore an overflow, not an invalid answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, PromptInt16Cases,
    ::testing::Values(Int16Case{"16\n", 16, "Layer: 16\n"}, Int16Case{"\n", 0, "Layer: \n"},
                      Int16Case{"2.5\n", 2, "Layer: 2.5\n"}, Int16Case{"3.5\n", 4, "Layer: 3.5\n"},
                      Int16Case{"1,5\n7\n", 7, "Layer: 1,5\n" + kInvalid + "Layer: 7\n"},
                      Int16Case{
                          "12abc\nabc\n-3\n", -3,
                          "Layer: 12abc\n" + kInvalid + "Layer: abc\n" + kInvalid + "Layer: -3\n"},
                      Int16Case{"40000\n7\n", 7, "Layer: 40000\n" + kOverflow + "Layer: 7\n"}));

// 1e39 would fit a double but exceeds the largest float, about 3.4e38.
TEST(PromptSingle, ReadsASingleAndReportsOverflow) {
  Prompting p;
  p.platform.Type("1e39\n.5\n");
  EXPECT_EQ(PromptSingle(p.console, p.keyboard, "dpi: "), 0.5f);
  EXPECT_EQ(p.Out(), "dpi: 1e39\n" + kOverflow + "dpi: .5\n");
}

// The prompt is printed once more after the rejection, before the next read finds no input.
TEST(PromptSingle, EndOfInputEndsThePrompt) {
  Prompting p;
  p.platform.Type("x\n");
  EXPECT_THROW(PromptSingle(p.console, p.keyboard, "dpi: "), InputEnded);
  EXPECT_EQ(p.Out(), "dpi: x\n" + kInvalid + "dpi: ");
}

}  // namespace
}  // namespace pixtrace
