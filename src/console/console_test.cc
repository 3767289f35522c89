/*
 * Checks what the console writes to a plain stream and where it believes the cursor is. Text goes
 * through Put and the cursor calls, Flush hands the collected bytes to the fake platform, and the
 * tests compare those bytes with column(). The two can differ: the column follows an 80-column
 * screen, while a wrap leaves no trace in the stream.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/platform-fake.h"

namespace pixtrace {
namespace {

// Counts the platform writes, to see that output goes out in one go.
class CountingPlatform : public FakePlatform {
 public:
  void WriteOutput(std::string_view bytes) override {
    ++writes;
    FakePlatform::WriteOutput(bytes);
  }
  int writes = 0;
};

// The platform is declared before the console, which is built on it and so needs it to exist
// first.
struct StreamConsole {
  CountingPlatform platform;
  Console console{platform};
  std::string Out() {
    // Unflushed text is not yet in the platform's output, so comparing without this step would
    // miss it.
    console.Flush();
    return platform.output;
  }
};

TEST(ConsoleStream, WritesCodePage850BytesUnchanged) {
  StreamConsole s;
  // The literal is split because a hex escape takes in every hex digit after it: without the
  // break, the e would join \xE1.
  s.console.Put("f\x81" "r Gr\xE1" "e \x9A");
  EXPECT_EQ(s.Out(), "f\x81" "r Gr\xE1" "e \x9A");
  EXPECT_EQ(s.console.column(), 10);
}

TEST(ConsoleStream, BuffersUntilFlushAndWritesInOneGo) {
  StreamConsole s;
  s.console.Put("abc");
  s.console.LineEnd();
  s.console.Put("def");
  EXPECT_EQ(s.platform.output, "");
  s.console.Flush();
  EXPECT_EQ(s.platform.writes, 1);
  EXPECT_EQ(s.platform.output, "abc\ndef");
  // With nothing new in the buffer, a second flush must not reach the platform.
  s.console.Flush();
  EXPECT_EQ(s.platform.writes, 1);
}

TEST(ConsoleStream, ColumnWrapsWithoutALineEndInTheStream) {
  StreamConsole s;
  s.console.Put(std::string(80, 'x'));
  // The wrap is delayed: after 80 characters the column stays 80, and the next character starts
  // the new row, so "yz" ends at 2.
  EXPECT_EQ(s.console.column(), 80);
  s.console.Put("yz");
  EXPECT_EQ(s.console.column(), 2);
  EXPECT_EQ(s.Out(), std::string(80, 'x') + "yz");
}

TEST(ConsoleStream, LineEndAtColumn80MakesNoEmptyLine) {
  StreamConsole s;
  s.console.Put(std::string(80, 'x'));
  s.console.LineEnd();
  EXPECT_EQ(s.console.column(), 0);
  // The full row and the line end together make one newline, not one for the wrap and one for the
  // call.
  EXPECT_EQ(s.Out(), std::string(80, 'x') + "\n");
}

TEST(ConsoleStream, ColoursWriteNothingAndAreKept) {
  StreamConsole s;
  s.console.SetColors(12, 0);
  s.console.Put("a");
  // With one argument just the foreground changes; the background keeps its 0.
  s.console.SetColors(31);
  s.console.Finish();
  EXPECT_EQ(s.platform.output, "a");
  EXPECT_EQ(s.console.foreground(), 31);
  EXPECT_EQ(s.console.background(), 0);
}

TEST(ConsoleStream, ClearScreenEndsAnOpenLineOnly) {
  StreamConsole s;
  s.console.ClearScreen();
  EXPECT_EQ(s.Out(), "");
  s.console.Put("abc");
  s.console.ClearScreen();
  EXPECT_EQ(s.console.column(), 0);
  EXPECT_EQ(s.Out(), "abc\n");
}

TEST(ConsoleStream, BeepIsByte7) {
  StreamConsole s;
  s.console.Put("a");
  s.console.Beep();
  EXPECT_EQ(s.Out(), "a\a");
  EXPECT_EQ(s.console.column(), 1);
}

TEST(ConsoleStream, RowCounterRewritesTheLineUpToTheColumn) {
  StreamConsole s;
  s.console.Put("Y= 480 ");
  // MoveToColumn counts from 1 and column() from 0. The text is 7 wide, so two spaces bring it to
  // 9; the second move has to go back from 12, which takes a carriage return and the first 9
  // characters again.
  s.console.MoveToColumn(10);
  EXPECT_EQ(s.console.column(), 9);
  s.console.Put(" 1 ");
  s.console.MoveToColumn(10);
  EXPECT_EQ(s.console.column(), 9);
  s.console.Put(" 2 ");
  EXPECT_EQ(s.Out(), "Y= 480    1 \rY= 480    2 ");
  EXPECT_EQ(s.console.column(), 12);
}

TEST(ConsoleStream, MoveToColumnOfTheCurrentColumnWritesNothing) {
  StreamConsole s;
  s.console.Put("abc");
  // After three characters the cursor is already at screen column 4; going to column 1 needs the
  // carriage return alone.
  s.console.MoveToColumn(4);
  s.console.MoveToColumn(1);
  EXPECT_EQ(s.Out(), "abc\r");
  EXPECT_EQ(s.console.column(), 0);
}

TEST(ConsoleStream, MoveToColumnAfterAWrapShowsTheScreenRow) {
  StreamConsole s;
  s.console.Put(std::string(80, 'x') + "abcdef");
  // The row on the screen is now "abcdef", so its first two characters are repeated, not the x's
  // of the wrapped row.
  s.console.MoveToColumn(3);
  EXPECT_EQ(s.Out(), std::string(80, 'x') + "abcdef\rab");
}

struct ControlCase {
  std::string text;
  std::string stream;
  int column;
};

class ConsoleStreamControl : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ConsoleStreamControl, ActsOnTheCursor) {
  StreamConsole s;
  s.console.Put(GetParam().text);
  EXPECT_EQ(s.Out(), GetParam().stream);
  EXPECT_EQ(s.console.column(), GetParam().column);
}

// A carriage return or form feed inside text becomes a newline, but a form feed at column 0 writes
// nothing. Backspace blanks the character it steps over. Bytes 1c to 1f reach the stream in no
// form, yet two 1c and one 1d move the column from 1 to 2, so the b ends at 3. The last case gives
// its length because the text contains a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ConsoleStreamControl,
    ::testing::Values(
        ControlCase{"ab\rc", "ab\nc", 1},
        ControlCase{"ab\nc", "ab\nc", 1},
        ControlCase{"a\tb", "a       b", 9},          // tab stop at screen column 9
        ControlCase{"\tx", "        x", 9},
        ControlCase{"abcdefgh\tx", "abcdefgh        x", 17},
        ControlCase{"abc\b", "abc\b \b", 2},
        ControlCase{"\bx", "x", 1},                   // nothing at column 0
        ControlCase{"a\ab", "a\ab", 2},
        ControlCase{"ab\x0b" "c", "ab\nc", 1},
        ControlCase{"ab\x0c" "c", "ab\nc", 1},
        ControlCase{"\x0c" "c", "c", 1},
        ControlCase{"a\x1c\x1c\x1d\x1e\x1f" "b", "ab", 3},
        ControlCase{std::string("\x01\x7f\0x", 4), std::string("\x01\x7f\0x", 4), 4}));

TEST(ConsoleStream, TabAtTheEndOfTheLineWraps) {
  StreamConsole s;
  // From 76 the next stop would be 84, so the tab halts at the edge, 80; the following tab starts
  // on the new row and stops at 8.
  s.console.Put(std::string(76, 'x') + "\t");
  EXPECT_EQ(s.console.column(), 80);
  s.console.Put("\t");
  EXPECT_EQ(s.console.column(), 8);
}

}  // namespace
}  // namespace pixtrace
