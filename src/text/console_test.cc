/*
 * Drives the console against a fake platform and compares the exact bytes it hands over, together
 * with the column it keeps. The first half treats the output as a stream, where movement is shown
 * by rewriting text; the second half treats it as a terminal, where escape sequences, colours and
 * character conversion come in. Output is buffered, so the fixtures flush before they read it. The
 * console asks the platform about the device in its constructor, so a test has to set up the fake
 * first.
 */
#include "text/console.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "os/platform-fake.h"

namespace pixtrace {
namespace {

// Counts the platform writes, to see that output goes out in one go.
class CountingPlatform : public FakePlatform {
 public:
  // Counts the call, then lets the base class record the bytes, so tests can look at both the
  // number of writes and the output.
  void WriteOutput(std::string_view bytes) override {
    ++writes;
    FakePlatform::WriteOutput(bytes);
  }
  int writes = 0;
};

// The platform must stay declared before the console: members are built in this order, and the
// console's constructor already calls the platform and keeps a reference to it.
struct StreamConsole {
  CountingPlatform platform;
  Console console{platform};
  // The platform's output is not cleared here, so a second call returns the earlier bytes as well.
  std::string Out() {
    console.Flush();
    return platform.output;
  }
};

TEST(ConsoleStream, WritesCodePage850BytesUnchanged) {
  StreamConsole s;
  // The literal is split after \xE1 because a hex escape swallows the hex digits that follow it,
  // and the "e" would be taken as one.
  s.console.Put(
      "f\x81"
      "r Gr\xE1"
      "e \x9A");
  EXPECT_EQ(s.Out(),
            "f\x81"
            "r Gr\xE1"
            "e \x9A");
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
  // The buffer is empty now, and Flush returns before it reaches the platform, so the count stays
  // at 1.
  s.console.Flush();
  EXPECT_EQ(s.platform.writes, 1);
}

TEST(ConsoleStream, ColumnWrapsWithoutALineEndInTheStream) {
  StreamConsole s;
  // The column rests at 80 after the 80th character; the wrap waits for the next visible one. Here
  // "y" starts again at column 0 and "z" leaves the column at 2.
  s.console.Put(std::string(80, 'x'));
  EXPECT_EQ(s.console.column(), 80);
  s.console.Put("yz");
  EXPECT_EQ(s.console.column(), 2);
  EXPECT_EQ(s.Out(), std::string(80, 'x') + "yz");
}

TEST(ConsoleStream, LineEndAtColumn80MakesNoEmptyLine) {
  StreamConsole s;
  s.console.Put(std::string(80, 'x'));
  // As the wrap is put off, no break has happened yet and this line end is the only one.
  s.console.LineEnd();
  EXPECT_EQ(s.console.column(), 0);
  EXPECT_EQ(s.Out(), std::string(80, 'x') + "\n");
}

TEST(ConsoleStream, ColoursWriteNothingAndAreKept) {
  StreamConsole s;
  s.console.SetColors(12, 0);
  s.console.Put("a");
  // 31 is bright white 15 plus 16 for blinking. The pair is stored even though a stream gets no
  // colour sequence, and Finish adds no reset because none was sent.
  s.console.SetColors(31);
  s.console.Finish();
  EXPECT_EQ(s.platform.output, "a");
  EXPECT_EQ(s.console.foreground(), 31);
  EXPECT_EQ(s.console.background(), 0);
}

TEST(ConsoleStream, ClearScreenEndsAnOpenLineOnly) {
  StreamConsole s;
  // The column is 0, so there is no open line to end.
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
  // The text has reached column 7 counted from 0 and the target is 9, so two blanks are added. The
  // second move starts from 12, has to go back, and therefore writes "\r" and the first nine
  // characters of the line again.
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
  // Column 4 counted from 1 is where the cursor already stands after three characters, so this
  // writes nothing. The next move needs just the "\r", as no characters lie before column 1.
  s.console.MoveToColumn(4);
  s.console.MoveToColumn(1);
  EXPECT_EQ(s.Out(), "abc\r");
  EXPECT_EQ(s.console.column(), 0);
}

TEST(ConsoleStream, MoveToColumnAfterAWrapShowsTheScreenRow) {
  StreamConsole s;
  s.console.Put(std::string(80, 'x') + "abcdef");
  // The wrap emptied the remembered line, so the characters shown again are "ab" from the new row,
  // not the x's of the row before.
  s.console.MoveToColumn(3);
  EXPECT_EQ(s.Out(), std::string(80, 'x') + "abcdef\rab");
}

TEST(ConsoleStream, MoveToColumnStaysOnTheScreen) {
  StreamConsole s;
  s.console.Put("ab");
  s.console.MoveToColumn(0);
  EXPECT_EQ(s.console.column(), 0);
  // Clamped to column 80, which is 79 counted from 0. The remembered "ab" survived the move back,
  // so it is shown again and followed by 77 blanks.
  s.console.MoveToColumn(200);
  EXPECT_EQ(s.console.column(), 79);
  EXPECT_EQ(s.Out(), "ab\r" + std::string("ab") + std::string(77, ' '));
}

// Shared by the stream and the terminal suites; `stream` holds the expected bytes in both. The
// texts are std::string so that a row can contain a zero byte.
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

// Cursor moves change the column without writing: after "a", two steps right and one left give 1 +
// 2 - 1 = 2, and "b" makes it 3. Cursor home cannot be done in a stream, so it ends the open line
// as a form feed does. The last row passes its length, since a plain literal would stop at the
// zero byte.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ConsoleStreamControl,
    ::testing::Values(
        ControlCase{"ab\rc", "ab\nc", 1}, ControlCase{"ab\nc", "ab\nc", 1},
        ControlCase{"a\tb", "a       b", 9},  // tab stop at screen column 9
        ControlCase{"\tx", "        x", 9}, ControlCase{"abcdefgh\tx", "abcdefgh        x", 17},
        ControlCase{"abc\b", "abc\b \b", 2}, ControlCase{"\bx", "x", 1},  // nothing at column 0
        ControlCase{"a\ab", "a\ab", 2},
        ControlCase{"ab\x0b"
                    "c",
                    "ab\nc", 1},
        ControlCase{"ab\x0c"
                    "c",
                    "ab\nc", 1},
        ControlCase{"\x0c"
                    "c",
                    "c", 1},
        ControlCase{"a\x1c\x1c\x1d\x1e\x1f"
                    "b",
                    "ab", 3},
        ControlCase{std::string("\x01\x7f\0x", 4), std::string("\x01\x7f\0x", 4), 4}));

TEST(ConsoleStream, TabAtTheEndOfTheLineWraps) {
  StreamConsole s;
  // 76 is four past a tab stop, so the tab writes four blanks and stops at 80. The next tab writes
  // eight, the first of which wraps, leaving column 8.
  s.console.Put(std::string(76, 'x') + "\t");
  EXPECT_EQ(s.console.column(), 80);
  s.console.Put("\t");
  EXPECT_EQ(s.console.column(), 8);
}

}  // namespace
}  // namespace pixtrace

namespace pixtrace {
namespace {

FakePlatform TerminalOutput(bool utf8) {
  FakePlatform platform;
  platform.outputIsTerminal = true;
  platform.utf8 = utf8;
  return platform;
}

// The platform comes first here too, and its settings are complete before the console is built
// from it.
struct TerminalConsole {
  explicit TerminalConsole(bool utf8 = false) : platform(TerminalOutput(utf8)) {}
  FakePlatform platform;
  Console console{platform};
  std::string Out() {
    console.Flush();
    return platform.output;
  }
};

TEST(ConsoleTerminal, NothingIsSetBeforeTheFirstColourChange) {
  TerminalConsole t;
  t.console.Put("PIXTRACE");
  t.console.LineEnd();
  // Finish sends the reset only after a colour sequence has gone out, so a run without colours
  // leaves the terminal's attributes alone.
  t.console.Finish();
  EXPECT_EQ(t.platform.output, "PIXTRACE\r\n");
}

struct ColorCase {
  int foreground;
  std::string sgr;
};

class ConsoleTerminalColors : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ConsoleTerminalColors, PcColourAsSgr) {
  TerminalConsole t;
  t.console.SetColors(GetParam().foreground, 0);
  EXPECT_EQ(t.Out(), GetParam().sgr);
}

// PC colours count blue first, so 1 becomes ANSI 4 and gives 34; 9 is its bright form, 90 + 4 =
// 94. 23 is 16 + 7 and gets the blink code 5. Colour 7 equals the console's starting colour but
// still writes its sequence, because nothing has been sent before.
INSTANTIATE_TEST_SUITE_P(
    Pc, ConsoleTerminalColors,
    ::testing::Values(ColorCase{0, "\x1b[0;30;40m"}, ColorCase{1, "\x1b[0;34;40m"},
                      ColorCase{2, "\x1b[0;32;40m"}, ColorCase{3, "\x1b[0;36;40m"},
                      ColorCase{4, "\x1b[0;31;40m"}, ColorCase{5, "\x1b[0;35;40m"},
                      ColorCase{6, "\x1b[0;33;40m"}, ColorCase{7, "\x1b[0;37;40m"},
                      ColorCase{8, "\x1b[0;90;40m"}, ColorCase{9, "\x1b[0;94;40m"},
                      ColorCase{10, "\x1b[0;92;40m"}, ColorCase{12, "\x1b[0;91;40m"},
                      ColorCase{15, "\x1b[0;97;40m"}, ColorCase{23, "\x1b[0;5;37;40m"},
                      ColorCase{31, "\x1b[0;5;97;40m"}));

TEST(ConsoleTerminal, ForegroundAloneKeepsTheBackgroundAndBlinkEnds) {
  TerminalConsole t;
  t.console.SetColors(31, 0);
  t.console.Put("1");
  // The background is taken from the last pair. The leading 0 in the sequence resets the
  // attributes, which is what ends the blinking.
  t.console.SetColors(7);
  EXPECT_EQ(t.Out(), "\x1b[0;5;97;40m1\x1b[0;37;40m");
}

TEST(ConsoleTerminal, FinishResetsAttributesOnce) {
  TerminalConsole t;
  t.console.SetColors(12, 0);
  t.console.Put("x");
  t.console.Finish();
  // The first call cleared the note that colours were set, so this one writes nothing.
  t.console.Finish();
  EXPECT_EQ(t.platform.output, "\x1b[0;91;40mx\x1b[0m");
}

TEST(ConsoleTerminal, ClearScreenAndMoveToColumn) {
  TerminalConsole t;
  t.console.Put("abc");
  t.console.ClearScreen();
  EXPECT_EQ(t.console.column(), 0);
  t.console.Put("Y= 480 ");
  // A terminal that takes escapes gets an absolute move, counted from 1, instead of the line being
  // written again as in a stream.
  t.console.MoveToColumn(10);
  EXPECT_EQ(t.console.column(), 9);
  t.console.Put(" 1 ");
  t.console.MoveToColumn(10);
  t.console.Put(" 2 ");
  EXPECT_EQ(t.Out(), "abc\x1b[H\x1b[2JY= 480 \x1b[10G 1 \x1b[10G 2 ");
}

TEST(ConsoleTerminal, LineBreaksBeforeTheEightyFirstCharacter) {
  TerminalConsole t;
  t.console.Put(std::string(80, 'x'));
  EXPECT_EQ(t.console.column(), 80);
  // On a terminal the break is written out as "\r\n" just before this character. The 80 z's below
  // are followed by a line end instead, so they get a single break.
  t.console.Put("y");
  EXPECT_EQ(t.console.column(), 1);
  t.console.LineEnd();
  t.console.Put(std::string(80, 'z'));
  t.console.LineEnd();
  EXPECT_EQ(t.Out(), std::string(80, 'x') + "\r\ny\r\n" + std::string(80, 'z') + "\r\n");
}

TEST(ConsoleTerminal, TranscodesToUtf8WhenTheLocaleIsUtf8) {
  TerminalConsole t(true);
  t.console.Put(
      "f\x81"
      "r \xDB");
  // Five code page 850 bytes take five columns, although they leave as eight bytes of UTF-8.
  EXPECT_EQ(t.console.column(), 5);
  EXPECT_EQ(t.Out(), "f\xC3\xBCr \xE2\x96\x88");
}

struct CharsetCase {
  const char* charset;
  std::string shown;
};

class ConsoleTerminalCharset : public ::testing::TestWithParam<CharsetCase> {};

// Under other locales the characters are converted to the locale's set; a
// character it lacks is spelt in ASCII, and nothing raw reaches the terminal.
TEST_P(ConsoleTerminalCharset, WritesTheLocalesCharacters) {
  TerminalConsole t(false);
  t.platform.charset = GetParam().charset;
  // The console inside `t` was built before the charset was changed, and the charset is read once
  // at construction, so a second console is needed.
  Console console(t.platform);
  console.Put("f\x81r \x84\x94\xE1\x8E\x99\x9A \x82\xDB\x9C|\x1b");
  console.Flush();
  EXPECT_EQ(t.platform.output, GetParam().shown);
  // The column counts the 16 bytes put in, also where a character is spelt with two letters.
  EXPECT_EQ(console.column(), 16);
}

// An unknown charset name gives the same result as plain ASCII. ISO-8859-1 has the accented
// letters and the pound sign but lacks the block 0xDB, which becomes "?".
INSTANTIATE_TEST_SUITE_P(
    Locales, ConsoleTerminalCharset,
    ::testing::Values(CharsetCase{"ANSI_X3.4-1968", "fuer aeoessAeOeUe ???|?"},
                      CharsetCase{"no-such-charset", "fuer aeoessAeOeUe ???|?"},
                      CharsetCase{"ISO-8859-1", "f\xFCr \xE4\xF6\xDF\xC4\xD6\xDC \xE9?\xA3|?"},
                      CharsetCase{"CP850", "f\x81r \x84\x94\xE1\x8E\x99\x9A \x82\xDB\x9C|?"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a test name, so
      // "ANSI_X3.4-1968" is cut down to "ANSIX341968".
      std::string name;
      for (const char* c = info.param.charset; *c != 0; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

// Control bytes that move nothing on the PC screen are shown as its glyphs:
// a terminal must never act on an ESC or other control byte from outside.
TEST(ConsoleTerminal, ShowsOtherControlBytesAsGlyphs) {
  TerminalConsole utf8(true);
  // With ESC turned into a glyph, "[2J" is ordinary text; the eight bytes take eight columns.
  utf8.console.Put("a\x1b[2Jb\x01\x7f");
  EXPECT_EQ(utf8.Out(), "a\xE2\x86\x90[2Jb\xE2\x98\xBA\xE2\x8C\x82");
  EXPECT_EQ(utf8.console.column(), 8);
  TerminalConsole plain(false);
  plain.console.Put("a\x1b[2Jb");
  EXPECT_EQ(plain.Out(), "a?[2Jb");
}

class ConsoleTerminalControl : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ConsoleTerminalControl, ActsOnTheCursor) {
  TerminalConsole t;
  t.console.Put(GetParam().text);
  EXPECT_EQ(t.Out(), GetParam().stream);
  EXPECT_EQ(t.console.column(), GetParam().column);
}

// Backspace steps to the column, writes a blank and steps back, since the blank itself moves the
// cursor. Cursor home leaves the screen's text in place, while a form feed also clears it. Up and
// down leave the column as it is, and a step left at column 0 writes nothing.
INSTANTIATE_TEST_SUITE_P(Bytes, ConsoleTerminalControl,
                         ::testing::Values(ControlCase{"ab\rc", "ab\r\nc", 1},
                                           ControlCase{"a\tb", "a       b", 9},
                                           ControlCase{"abc\b", "abc\x1b[3G \x1b[3G", 2},
                                           ControlCase{"\bx", "x", 1},
                                           ControlCase{"a\ab", "a\ab", 2},
                                           ControlCase{"ab\x0b"
                                                       "c",
                                                       "ab\x1b[Hc", 1},
                                           ControlCase{"ab\x0c"
                                                       "c",
                                                       "ab\x1b[H\x1b[2Jc", 1},
                                           ControlCase{"a\x1c"
                                                       "b",
                                                       "a\x1b[3Gb", 3},
                                           ControlCase{"ab\x1d"
                                                       "c",
                                                       "ab\x1b[2Gc", 2},
                                           ControlCase{"a\x1e\x1f"
                                                       "b",
                                                       "a\x1b[A\x1b[Bb", 2},
                                           ControlCase{"\x1d"
                                                       "a",
                                                       "a", 1}));

TEST(ConsoleTerminal, BackspaceAtColumn80BlanksThe80thCharacter) {
  TerminalConsole t;
  t.console.Put(std::string(80, 'x') + "\b");
  EXPECT_EQ(t.console.column(), 79);
  // The column drops from 80 to 79, which is 80 in the terminal's count from 1.
  EXPECT_EQ(t.Out(), std::string(80, 'x') + "\x1b[80G \x1b[80G");
}

struct ConventionCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::string shown;  // "<csi>" for each escape sequence
};

class ConsoleTerminalConventions : public ::testing::TestWithParam<ConventionCase> {};

// NO_COLOR keeps the cursor moves and drops the colours; a terminal that
// takes no escape sequences gets the stream's ways of moving.
TEST_P(ConsoleTerminalConventions, HonoursTermAndNoColor) {
  FakePlatform platform = TerminalOutput(true);
  // Replaces the fake's whole environment, so the row with an empty map has no TERM at all.
  platform.environment = GetParam().environment;
  Console console(platform);
  console.SetColors(12, 0);
  console.Put("ab\b");
  console.ClearScreen();
  console.Put("Y= 4");
  console.MoveToColumn(2);
  console.Put(
      "\x1c\x1e\x0b"
      "c");
  console.Finish();
  std::string shown;
  for (size_t i = 0; i < platform.output.size(); ++i) {
    if (platform.output[i] == '\x1b') {
      shown += "<csi>";
      // Jumps to the letter that ends the sequence, and the loop's own step passes it:
      // "\x1b[0;91;40m" shrinks to one "<csi>" whatever its numbers are.
      i = platform.output.find_first_of("ABCDGHJKm", i);
    } else {
      shown += platform.output[i];
    }
  }
  EXPECT_EQ(shown, GetParam().shown);
}

// NO_COLOR set to 1 removes the first and last sequences, the colour and its reset, and keeps the
// moves between them; an empty NO_COLOR changes nothing. Without escapes, the move to column 2
// becomes "\r" and "Y", the steps right and up write nothing, and cursor home ends the open line.
// An unset or empty TERM gives the same output as "dumb".
INSTANTIATE_TEST_SUITE_P(
    Environments, ConsoleTerminalConventions,
    ::testing::Values(ConventionCase{"Colours",
                                     {{"TERM", "xterm"}},
                                     "<csi>ab<csi> <csi><csi><csi>Y= 4<csi><csi><csi><csi>c<csi>"},
                      ConventionCase{"EmptyNoColorIsNoWish",
                                     {{"TERM", "xterm"}, {"NO_COLOR", ""}},
                                     "<csi>ab<csi> <csi><csi><csi>Y= 4<csi><csi><csi><csi>c<csi>"},
                      ConventionCase{"NoColor",
                                     {{"TERM", "xterm"}, {"NO_COLOR", "1"}},
                                     "ab<csi> <csi><csi><csi>Y= 4<csi><csi><csi><csi>c"},
                      ConventionCase{"Dumb", {{"TERM", "dumb"}}, "ab\b \b\r\nY= 4\rY\r\nc"},
                      ConventionCase{"TermUnset", {}, "ab\b \b\r\nY= 4\rY\r\nc"},
                      ConventionCase{"TermEmpty", {{"TERM", ""}}, "ab\b \b\r\nY= 4\rY\r\nc"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixtrace
