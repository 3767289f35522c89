#include "keys/line_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "keys/keyboard.h"
#include "os/platform-fake.h"
#include "support/screen.h"

namespace pixtrace {
namespace {

using testing::Screen;

const std::string kPrompt = "path\\filename of BMP-File    :";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kLeft = "\x1b[D";

FakePlatform TerminalOfWidth(int width) {
  FakePlatform platform;
  platform.inputIsTerminal = true;
  platform.outputIsTerminal = true;
  platform.terminalWidth = width;
  return platform;
}

struct Terminal {
  explicit Terminal(int width) : platform(TerminalOfWidth(width)) {}
  FakePlatform platform;
  Console console{platform};
  Keyboard keyboard{platform, console};

  // The screen of a terminal `width` wide, resized where the platform was.
  Screen Shown(int width, const std::vector<int>& newWidths = {}) {
    console.Flush();
    Screen screen("", width);
    std::size_t from = 0;
    for (std::size_t i = 0; i < platform.resizedAt.size(); ++i) {
      screen.Feed(platform.output.substr(from, platform.resizedAt[i] - from));
      screen.Resize(newWidths[i]);
      from = platform.resizedAt[i];
    }
    screen.Feed(platform.output.substr(from));
    return screen;
  }
};

// The rows a terminal `width` wide shows for `text` begun in its column 0.
std::vector<std::string> Wrapped(const std::string& text, int width) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(width))
    rows.push_back(text.substr(at, static_cast<std::size_t>(width)));
  return rows;
}

class LineViewWidth : public ::testing::TestWithParam<int> {};

// Typing, Backspace, Home and Left keep the screen equal to the line at any
// width, the line wrapping over as many rows as it needs.
TEST_P(LineViewWidth, WhatIsTypedIsWhatIsShown) {
  const int width = GetParam();
  Terminal t(width);
  std::string tail;
  for (int i = 0; i < 140; ++i) tail += static_cast<char>('a' + i % 26);
  t.platform.Type("abcdefghijklmnop" + std::string(10, '\x7f') + kHome + "X" + kEnd + tail + kLeft +
                  kLeft + "Y" + kEnd + "\r");
  t.console.Put(kPrompt);
  std::string line = t.keyboard.ReadLine();
  std::string expected = "Xabcdef" + tail.substr(0, 138) + "Y" + tail.substr(138);
  EXPECT_EQ(line, expected);
  t.console.Put("next");
  std::vector<std::string> rows = Wrapped(kPrompt + expected, width);
  rows.push_back("next");
  EXPECT_EQ(t.Shown(width).Lines(), rows);
}

TEST_P(LineViewWidth, CursorStandsWhereTheNextCharacterGoes) {
  const int width = GetParam();
  Terminal t(width);
  std::string text(100, 'x');
  t.platform.Type(text + kHome);
  t.console.Put(kPrompt);
  EXPECT_THROW(t.keyboard.ReadLine(), InputEnded);
  Screen screen = t.Shown(width);
  int offset = static_cast<int>(kPrompt.size());
  EXPECT_EQ(screen.row(), offset / width);
  EXPECT_EQ(screen.column(), offset % width);
}

INSTANTIATE_TEST_SUITE_P(Widths, LineViewWidth, ::testing::Values(20, 30, 40, 80, 132),
                         [](const auto& info) { return std::to_string(info.param); });

struct ResizeCase {
  int from;
  int to;
};

class LineViewResize : public ::testing::TestWithParam<ResizeCase> {};

// A resize in the middle of the line draws the prompt and the line again at
// the new width.
TEST_P(LineViewResize, RedrawsAtTheNewWidth) {
  Terminal t(GetParam().from);
  t.platform.newWidths.push_back(GetParam().to);
  std::string first(50, 'a');
  std::string second(30, 'b');
  t.platform.Type(first);
  t.platform.input.push_back(FakePlatform::kResize);
  t.platform.Type(second + "\r");
  t.console.Put(kPrompt);
  EXPECT_EQ(t.keyboard.ReadLine(), first + second);
  t.console.Put("next");
  Screen screen = t.Shown(GetParam().from, {GetParam().to});
  std::vector<std::string> lines = screen.Lines();
  std::vector<std::string> rows = Wrapped(kPrompt + first + second, GetParam().to);
  rows.push_back("next");
  ASSERT_GE(lines.size(), rows.size());
  // Rows above the redrawn prompt may keep what the old width left there.
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(rows.size()), lines.end()),
            rows);
}

INSTANTIATE_TEST_SUITE_P(Widths, LineViewResize,
                         ::testing::Values(ResizeCase{80, 40}, ResizeCase{40, 80},
                                           ResizeCase{20, 132}, ResizeCase{132, 20},
                                           ResizeCase{40, 40}),
                         [](const auto& info) {
                           return std::to_string(info.param.from) + "to" +
                                  std::to_string(info.param.to);
                         });

TEST(LineView, EachRefreshIsOneWriteAtAnyWidth) {
  struct Counting : FakePlatform {
    void WriteOutput(std::string_view bytes) override {
      ++writes;
      FakePlatform::WriteOutput(bytes);
    }
    int writes = 0;
  } platform;
  platform.inputIsTerminal = true;
  platform.outputIsTerminal = true;
  platform.terminalWidth = 20;
  Console console(platform);
  Keyboard keyboard(platform, console);
  platform.Type(std::string(30, 'q') + kHome +
                "\x7f"
                "\x1b[3~\r");
  console.Put("P:");
  keyboard.ReadLine();
  // The prompt, 30 characters, Home, Delete (Backspace at the start changes
  // nothing) and Enter.
  EXPECT_EQ(platform.writes, 1 + 30 + 1 + 1 + 1);
}

}  // namespace
}  // namespace pixtrace
