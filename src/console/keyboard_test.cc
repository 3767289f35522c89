/*
 * Checks keys and lines read from a stream instead of a terminal. Type queues the input on the
 * fake platform, the keyboard takes it byte by byte, and its echo goes through the console to the
 * platform's output. Line ends are the delicate part, since "\n", "\r\n" and a lone "\r" mean
 * different things to ReadKey and ReadLine. The tests also fix when the output is flushed and when
 * InputEnded is thrown.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/platform-fake.h"
#include "console/run_error.h"

namespace pixtrace {
namespace {

// Declared in the order of dependence: the console needs the platform, and the keyboard needs
// both.
struct StreamKeys {
  FakePlatform platform;
  Console console{platform};
  Keyboard keyboard{platform, console};
  std::string Out() {
    console.Flush();
    return platform.output;
  }
};

TEST(KeyboardStream, EachKeyIsOneByte) {
  StreamKeys s;
  s.platform.Type("a\nD\r\nx\ry\x81");
  std::vector<int> keys;
  for (int i = 0; i < 7; ++i) keys.push_back(s.keyboard.ReadKey());
  // "\r\n" counts as one Enter, and so do "\n" and "\r" alone, so ten bytes give eight keys with
  // the one read below.
  EXPECT_EQ(keys, (std::vector<int>{'a', 13, 'D', 13, 'x', 13, 'y'}));
  EXPECT_EQ(s.keyboard.ReadKey(), 0x81);
  EXPECT_EQ(s.Out(), "");  // a key is never shown
  EXPECT_THROW(s.keyboard.ReadKey(), InputEnded);
}

TEST(KeyboardStream, CarriageReturnLineFeedAfterAKeyIsOneEnterBeforeALine) {
  StreamKeys s;
  s.platform.Type("\r\nabc\n");
  // The line feed still waiting after this Enter must be dropped, or ReadLine would take it for an
  // empty line.
  EXPECT_EQ(s.keyboard.ReadKey(), 13);
  EXPECT_EQ(s.keyboard.ReadLine(), "abc");
}

TEST(KeyboardStream, KeyFlushesTheConsoleFirst) {
  StreamKeys s;
  s.console.Put("Taste:");
  EXPECT_THROW(s.keyboard.ReadKey(), InputEnded);
  // Read without Out(), which would flush by itself: the prompt must be visible before the
  // keyboard waits, even if no key comes.
  EXPECT_EQ(s.platform.output, "Taste:");
}

struct LineCase {
  std::string input;
  std::string line;
  std::string echo;
};

class KeyboardStreamLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(KeyboardStreamLine, ReadsAndEchoesOneLine) {
  StreamKeys s;
  s.platform.Type(GetParam().input);
  EXPECT_EQ(s.keyboard.ReadLine(), GetParam().line);
  // Compared without a flush by the test, so ReadLine has to send out its own echo.
  EXPECT_EQ(s.platform.output, GetParam().echo);
  EXPECT_EQ(s.console.column(), 0);
}

// A line ends at "\n", at "\r\n" or with the input. A carriage return followed by other text stays
// in the line and is echoed as a newline, so "\r\r\n" gives a line of one "\r"; as the last byte
// of the input it is dropped.
INSTANTIATE_TEST_SUITE_P(
    Lines, KeyboardStreamLine,
    ::testing::Values(
        LineCase{"logo.bmp\nD600\n", "logo.bmp", "logo.bmp\n"},
        LineCase{"logo.bmp\r\nrest", "logo.bmp", "logo.bmp\n"},
        LineCase{"\n", "", "\n"},
        LineCase{"\r\n", "", "\n"},
        LineCase{"last", "last", "last\n"},
        LineCase{"last\r", "last", "last\n"},
        LineCase{"a\rb\n", "a\rb", "a\nb\n"},
        LineCase{"\r\r\n", "\r", "\n\n"},
        LineCase{"f\x81r\n", "f\x81r", "f\x81r\n"}));

TEST(KeyboardStream, LineOf255CharactersBeforeCarriageReturnIsNotTooLong) {
  StreamKeys s;
  std::string text(255, 'a');
  // The carriage return is byte 256 but belongs to the line end, so there is no beep.
  s.platform.Type(text + "\r\n");
  EXPECT_EQ(s.keyboard.ReadLine(), text);
  EXPECT_EQ(s.platform.output, text + "\n");
}

TEST(KeyboardStream, OverLongLineKeeps255AndBeepsOnce) {
  StreamKeys s;
  std::string kept(255, 'a');
  s.platform.Type(kept + "bcdefgh\r\nnext\n");
  EXPECT_EQ(s.keyboard.ReadLine(), kept);
  // Seven characters are dropped with a single beep, and the rest of the line is used up, so the
  // next read starts at "next".
  EXPECT_EQ(s.platform.output, kept + "\a\n");
  EXPECT_EQ(s.keyboard.ReadLine(), "next");
}

TEST(KeyboardStream, EndOfInputThrowsAndWritesNothing) {
  StreamKeys s;
  s.platform.Type("only");
  s.console.Put("P:");
  // Text without a line end still counts as a line; the exception comes when no byte is left at
  // all.
  EXPECT_EQ(s.keyboard.ReadLine(), "only");
  s.console.Put("Q:");
  EXPECT_THROW(s.keyboard.ReadLine(), InputEnded);
  // The second prompt is flushed before the exception, and no newline is echoed after it.
  EXPECT_EQ(s.platform.output, "P:only\nQ:");
  EXPECT_THROW(s.keyboard.ReadKey(), InputEnded);
  EXPECT_EQ(s.Out(), "P:only\nQ:");
}

TEST(KeyboardStream, EchoIsNotFittedButWrapsTheColumn) {
  StreamKeys s;
  s.console.Put(std::string(70, '-'));
  s.platform.Type(std::string(20, 'x') + "\n");
  s.keyboard.ReadLine();
  // The echo runs from column 70 past 80, and no line end is put into the stream where the screen
  // wraps.
  EXPECT_EQ(s.platform.output, std::string(70, '-') + std::string(20, 'x') + "\n");
}

TEST(KeyboardStream, StreamInputNeverEntersRawMode) {
  StreamKeys s;
  s.platform.Type("k");
  s.keyboard.ReadKey();
  EXPECT_EQ(s.platform.rawModeEntries, 0);
}

}  // namespace
}  // namespace pixtrace
