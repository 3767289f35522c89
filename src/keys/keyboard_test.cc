/*
 * Queues typed bytes on a fake platform, reads them with a Keyboard and compares the keys or lines
 * it returns and what it wrote. StreamKeys stands for input from a file or pipe, TerminalKeys for
 * a terminal with raw mode, pauses and escape sequences. Consecutive reads in a test take their
 * bytes from the same queue, so their order matters, and InputEnded follows when it is empty.
 * Where drawing is involved, the output is replayed on a Screen and its rows are compared, so the
 * tests do not depend on the exact cursor movements.
 */
#include "keys/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "os/platform-fake.h"

namespace pixtrace {
namespace {

// The members are built in this order because the console needs the platform and the keyboard
// needs both.
struct StreamKeys {
  FakePlatform platform;
  Console console{platform};
  Keyboard keyboard{platform, console};
  std::string Out() {
    console.Flush();
    return platform.output;
  }
};

// The "\r" after D returns Enter at once, and its "\n" is dropped by the read that gives x. The
// "\r" after x is followed by y, which must not be lost.
TEST(KeyboardStream, EachKeyIsOneByte) {
  StreamKeys s;
  s.platform.Type("a\nD\r\nx\ry\x81");
  std::vector<int> keys;
  for (int i = 0; i < 7; ++i) keys.push_back(s.keyboard.ReadKey());
  EXPECT_EQ(keys, (std::vector<int>{'a', kEnter, 'D', kEnter, 'x', kEnter, 'y'}));
  EXPECT_EQ(s.keyboard.ReadKey(), 0x81);
  EXPECT_EQ(s.Out(), "");  // a key is never shown
  EXPECT_THROW(s.keyboard.ReadKey(), InputEnded);
}

// The pending line feed is remembered across the two kinds of read; otherwise ReadLine would take
// it for an empty line.
TEST(KeyboardStream, CarriageReturnLineFeedAfterAKeyIsOneEnterBeforeALine) {
  StreamKeys s;
  s.platform.Type("\r\nabc\n");
  EXPECT_EQ(s.keyboard.ReadKey(), kEnter);
  EXPECT_EQ(s.keyboard.ReadLine(), "abc");
}

// A prompt has to be visible before the wait for a key, even when the read then fails.
TEST(KeyboardStream, KeyFlushesTheConsoleFirst) {
  StreamKeys s;
  s.console.Put("Taste:");
  EXPECT_THROW(s.keyboard.ReadKey(), InputEnded);
  EXPECT_EQ(s.platform.output, "Taste:");
}

// `line` is what ReadLine returns for `input`, and `echo` is what the console writes for it, with
// a line end even where the input had none.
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
  EXPECT_EQ(s.platform.output, GetParam().echo);
  EXPECT_EQ(s.console.column(), 0);
}

// A single "\r" just before the end of the line is dropped and any other is kept: "\r\r\n" gives
// "\r". Input that ends without a line end still gives its last line. In the echo a kept "\r"
// comes out as a line end.
INSTANTIATE_TEST_SUITE_P(Lines, KeyboardStreamLine,
                         ::testing::Values(LineCase{"logo.bmp\nD600\n", "logo.bmp", "logo.bmp\n"},
                                           LineCase{"logo.bmp\r\nrest", "logo.bmp", "logo.bmp\n"},
                                           LineCase{"\n", "", "\n"}, LineCase{"\r\n", "", "\n"},
                                           LineCase{"last", "last", "last\n"},
                                           LineCase{"last\r", "last", "last\n"},
                                           LineCase{"a\rb\n", "a\rb", "a\nb\n"},
                                           LineCase{"\r\r\n", "\r", "\n\n"},
                                           LineCase{"f\x81r\n", "f\x81r", "f\x81r\n"}));

// The "\r" is held back until the next byte is known, so it does not count as a 256th character.
TEST(KeyboardStream, LineOf255CharactersBeforeCarriageReturnIsNotTooLong) {
  StreamKeys s;
  std::string text(255, 'a');
  s.platform.Type(text + "\r\n");
  EXPECT_EQ(s.keyboard.ReadLine(), text);
  EXPECT_EQ(s.platform.output, text + "\n");
}

// The seven characters too many are read up to the line end, so that they do not become the start
// of the next answer, and they cause one beep together.
TEST(KeyboardStream, OverLongLineKeeps255AndBeepsOnce) {
  StreamKeys s;
  std::string kept(255, 'a');
  s.platform.Type(kept + "bcdefgh\r\nnext\n");
  EXPECT_EQ(s.keyboard.ReadLine(), kept);
  EXPECT_EQ(s.platform.output, kept + "\a\n");
  EXPECT_EQ(s.keyboard.ReadLine(), "next");
}

// The end of input completes a line that has text; the next read finds nothing and throws. Its
// prompt is flushed by then, but no echo and no line end follow.
TEST(KeyboardStream, EndOfInputThrowsAndWritesNothing) {
  StreamKeys s;
  s.platform.Type("only");
  s.console.Put("P:");
  EXPECT_EQ(s.keyboard.ReadLine(), "only");
  s.console.Put("Q:");
  EXPECT_THROW(s.keyboard.ReadLine(), InputEnded);
  EXPECT_EQ(s.platform.output, "P:only\nQ:");
  // The end of input lasts: a further read throws again.
  EXPECT_THROW(s.keyboard.ReadKey(), InputEnded);
  EXPECT_EQ(s.Out(), "P:only\nQ:");
}

// The 90 characters pass column 80, yet no line break is put into the echo.
TEST(KeyboardStream, EchoIsNotFittedButWrapsTheColumn) {
  StreamKeys s;
  s.console.Put(std::string(70, '-'));
  s.platform.Type(std::string(20, 'x') + "\n");
  s.keyboard.ReadLine();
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

#include "support/screen.h"

namespace pixtrace {
namespace {

using testing::Screen;

// The sequences a terminal sends for these keys; Delete is told from others with the final ~ by
// its number.
const std::string kUp = "\x1b[A";
const std::string kDown = "\x1b[B";
const std::string kRight = "\x1b[C";
const std::string kLeft = "\x1b[D";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kDelete = "\x1b[3~";

// The input is a terminal in every case; the output may be a pipe, and the locale decides how
// bytes from 0x80 up are read.
FakePlatform Terminal(bool output, bool utf8) {
  FakePlatform platform;
  platform.inputIsTerminal = true;
  platform.outputIsTerminal = output;
  platform.utf8 = utf8;
  return platform;
}

// Counts the platform writes, to see that each refresh goes out in one go.
class CountingPlatform : public FakePlatform {
 public:
  // Takes over a platform that is already set up, so that the flags hold before anything is built
  // on it.
  explicit CountingPlatform(FakePlatform base) : FakePlatform(std::move(base)) {}
  void WriteOutput(std::string_view bytes) override {
    ++writes;
    FakePlatform::WriteOutput(bytes);
  }
  int writes = 0;
};

struct TerminalKeys {
  // The flags are set before the keyboard is constructed, because it asks only then whether the
  // input is a terminal and the locale UTF-8. Changing them later in a test would have no effect
  // on it.
  explicit TerminalKeys(bool output = true, bool utf8 = false) : platform(Terminal(output, utf8)) {}
  CountingPlatform platform;
  Console console{platform};
  Keyboard keyboard{platform, console};

  // Queues the pieces with a pause between them (a lone Escape ends at one).
  void Type(std::initializer_list<std::string> pieces) {
    bool first = true;
    for (const std::string& piece : pieces) {
      if (!first) platform.input.push_back(FakePlatform::kPause);
      platform.Type(piece);
      first = false;
    }
  }
  std::vector<std::string> ScreenLines() {
    // Text still held by the console would be missing from the screen.
    console.Flush();
    return Screen(platform.output).Lines();
  }
};

TEST(KeyboardTerminal, KeyIsReadInRawModeAndNotShown) {
  TerminalKeys t;
  t.Type({"a"});
  EXPECT_EQ(t.keyboard.ReadKey(), 'a');
  EXPECT_EQ(t.platform.rawModeEntries, 1);
  // Raw mode lasts for the one read and is left when ReadKey returns.
  EXPECT_FALSE(t.platform.rawMode);
  EXPECT_EQ(t.platform.output, "");
}

struct KeyCase {
  std::vector<std::string> pieces;  // with a pause between them
  std::vector<int> keys;
};

class KeyboardTerminalKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyboardTerminalKeys, GivesTheCharactersOfTheKeys) {
  // A UTF-8 locale, so that the two bytes of ä arrive as one key.
  TerminalKeys t(true, true);
  for (size_t i = 0; i < GetParam().pieces.size(); ++i) {
    if (i > 0) t.platform.input.push_back(FakePlatform::kPause);
    t.platform.Type(GetParam().pieces[i]);
  }
  std::vector<int> keys;
  for (size_t i = 0; i < GetParam().keys.size(); ++i) keys.push_back(t.keyboard.ReadKey());
  EXPECT_EQ(keys, GetParam().keys);
  // One more read must find nothing, which shows that no rest of a sequence was left behind as a
  // key.
  EXPECT_THROW(t.keyboard.ReadKey(), InputEnded);
  EXPECT_FALSE(t.platform.rawMode);
}

// Unlike a stream, a terminal gives two Enters for "\r\n". Arrows and function keys carry no byte,
// so ReadKey goes on to the next key: "\x1b[1;5Dz" is read as Left with the parameters "1;5", then
// z is returned. The pause after a lone Escape is what separates it from Alt with a key.
INSTANTIATE_TEST_SUITE_P(Keys, KeyboardTerminalKeys,
                         ::testing::Values(KeyCase{{"\r\n"}, {kEnter, kEnter}},
                                           KeyCase{{kUp + kLeft + "x"}, {'x'}},
                                           KeyCase{{"\x1bOA\x1bOPy"}, {'y'}},  // SS3 arrows and F1
                                           KeyCase{{"\x1b[15~\x1b[1;5Dz"}, {'z'}},  // F5, Ctrl-Left
                                           KeyCase{{"\x1b[[Aq"}, {'q'}},  // the Linux console's F1
                                           KeyCase{{"\x1b", "x"}, {kEscape, 'x'}},  // a lone Escape
                                           KeyCase{{"\x1b\x1b[Dk"}, {kEscape, 'k'}},
                                           KeyCase{{"\x1b"
                                                    "b",
                                                    "c"},
                                                   {'c'}},                               // Alt-b
                                           KeyCase{{"\xC3\xA4\xC3\x9C"}, {0x84, 0x9A}},  // ä Ü
                                           KeyCase{{"\x7f\x08"}, {kBackspace, kBackspace}}));

// The three bytes E2 82 AC make up 0x20AC and are consumed together, so there is one beep, and the
// read goes on to the a.
TEST(KeyboardTerminal, CharacterOutsideCodePage850IsRefusedWithABeep) {
  TerminalKeys t(true, true);
  // The literal is split because a hex escape takes all hex digits that follow it; the a would
  // become part of it.
  t.Type(
      {"\xE2\x82\xAC"
       "a"});  // €
  EXPECT_EQ(t.keyboard.ReadKey(), 'a');
  EXPECT_EQ(t.platform.output, "\a");
}

// The byte 0x84 would be no valid start of a UTF-8 character; here it is a code page 850 character
// already.
TEST(KeyboardTerminal, WithoutUtf8LocaleBytesAreTakenAsTheyAre) {
  TerminalKeys t(true, false);
  t.Type({"\x84"});
  EXPECT_EQ(t.keyboard.ReadKey(), 0x84);
}

// Unlike a stream's last line, text typed without Enter is not returned when the input ends. The
// exception passes through the read, and raw mode must still be left.
TEST(KeyboardTerminal, EndOfInputLeavesRawMode) {
  TerminalKeys t;
  t.Type({"ab"});
  EXPECT_THROW(t.keyboard.ReadLine(), InputEnded);
  EXPECT_FALSE(t.platform.rawMode);
  EXPECT_EQ(t.platform.rawModeEntries, 1);
}

// `line` is both the answer returned and the text that must be left on the screen after the
// prompt.
struct EditCase {
  std::vector<std::string> pieces;
  std::string line;
};

class KeyboardTerminalEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(KeyboardTerminalEdit, EditsTheLineAndShowsIt) {
  TerminalKeys t;
  for (size_t i = 0; i < GetParam().pieces.size(); ++i) {
    if (i > 0) t.platform.input.push_back(FakePlatform::kPause);
    t.platform.Type(GetParam().pieces[i]);
  }
  t.console.Put("P:");
  EXPECT_EQ(t.keyboard.ReadLine(), GetParam().line);
  EXPECT_EQ(t.console.column(), 0);
  EXPECT_FALSE(t.platform.rawMode);
  // More text after the answer shows where the cursor really stands: it must land on the row
  // below, without an empty row between.
  t.console.Put("next");
  EXPECT_EQ(t.ScreenLines(), (std::vector<std::string>{"P:" + GetParam().line, "next"}));
}

// In the case of the control keys, Ctrl-A and X give Xabc, Ctrl-E and Y give XabcY, Ctrl-B and Z
// give XabcZY, and Ctrl-F and W give XabcZYW. Delete at the end of the line and Backspace at its
// start change nothing. The Ctrl-D after "ab" has no character under the cursor and the line is
// not empty, so it neither deletes nor ends the input.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardTerminalEdit,
    ::testing::Values(EditCase{{"abc\r"}, "abc"}, EditCase{{"abc\n"}, "abc"}, EditCase{{"\r"}, ""},
                      EditCase{{"abc" + kLeft + kLeft + "X\r"}, "aXbc"},
                      EditCase{{"abc" + kLeft + kLeft + kRight + "X\r"}, "abXc"},
                      EditCase{{"abc" + kHome + "X" + kEnd + "Y\r"}, "XabcY"},
                      EditCase{{"abc\x1bOH"
                                "X\x1bOF"
                                "Y\r"},
                               "XabcY"},
                      EditCase{{"abc\x1b[1~X\x1b[4~Y\r"}, "XabcY"},
                      EditCase{{"abc\x1b[7~X\x1b[8~Y\r"}, "XabcY"},
                      EditCase{{"abc\x1bOD\x1bOD\x1bOC"
                                "X\r"},
                               "abXc"},
                      EditCase{{"abc\x01X\x05Y\x02Z\x06W\r"}, "XabcZYW"},  // Ctrl-A, E, B, F
                      EditCase{{"abc" + kHome + kDelete + "\r"}, "bc"},
                      EditCase{{"abc" + kDelete + "\r"}, "abc"}, EditCase{{"abcd\x7f\x08\r"}, "ab"},
                      EditCase{{"abc" + kHome + "\x7f\r"}, "abc"},
                      EditCase{{"abc" + kLeft + "\x7f\r"}, "ac"},
                      EditCase{{"abc\x1b", "de\r"}, "de"},  // Escape clears the line
                      EditCase{{"a\tb\x04"
                                "c\r"},
                               "abc"},                            // other control keys do nothing
                      EditCase{{"x" + kUp + kDown + "\r"}, "x"},  // no earlier answers yet
                      EditCase{{"ab\x1b[15~"
                                "c\r"},
                               "abc"}));

// The 256th character is refused, and Enter still gives the 255 before it.
TEST(KeyboardTerminal, LineOf255CharactersRefusesMoreWithABeep) {
  TerminalKeys t;
  t.Type({std::string(256, 'a') + "\r"});
  EXPECT_EQ(t.keyboard.ReadLine(), std::string(255, 'a'));
  EXPECT_EQ(Screen(t.platform.output).beeps(), 1);
}

TEST(KeyboardTerminal, UpAndDownRecallEarlierAnswers) {
  TerminalKeys t;
  // The third read recalls "two". The fourth goes up past the oldest answer and stays at "one".
  // The fifth goes up and down again, which brings back the unfinished "dr" to be continued as
  // "draft". The last passes draft, one and two, then goes down to one.
  t.Type({"one\r", "two\r", kUp + "\r", kUp + kUp + kUp + "\r", "dr" + kUp + kDown + "aft\r",
          kUp + kUp + kUp + kDown + "\r"});
  EXPECT_EQ(t.keyboard.ReadLine(), "one");
  EXPECT_EQ(t.keyboard.ReadLine(), "two");
  EXPECT_EQ(t.keyboard.ReadLine(), "two");
  EXPECT_EQ(t.keyboard.ReadLine(), "one");
  EXPECT_EQ(t.keyboard.ReadLine(), "draft");
  EXPECT_EQ(t.keyboard.ReadLine(), "one");  // the answers so far: one two one draft
}

// The line holds the single byte 0x81 for ü, while the terminal is sent UTF-8 again. The € is
// refused with a beep and leaves the line as it was.
TEST(KeyboardTerminal, TypedUtf8CharacterBecomesItsCodePage850Byte) {
  TerminalKeys t(true, true);
  t.Type({"f\xC3\xBCr\xE2\x82\xAC!\r"});
  t.console.Put("P:");
  EXPECT_EQ(t.keyboard.ReadLine(), "f\x81r!");
  EXPECT_EQ(t.ScreenLines(), (std::vector<std::string>{"P:f\xC3\xBCr!", ""}));
  EXPECT_EQ(Screen(t.platform.output).beeps(), 1);
}

TEST(KeyboardTerminal, EachRefreshIsOneWrite) {
  TerminalKeys t;
  t.Type({"ab" + kLeft + "\r"});
  t.console.Put("P:");
  t.keyboard.ReadLine();
  // The prompt, three keys and Enter.
  EXPECT_EQ(t.platform.writes, 5);
}

// The line as the screen shows it: the prompt and the text, broken at 80.
std::vector<std::string> Rows(const std::string& shown) {
  // The screen is 80 columns wide. An empty text gives no row at all, so tests add the empty last
  // row themselves.
  std::vector<std::string> rows;
  for (size_t at = 0; at < shown.size(); at += 80) rows.push_back(shown.substr(at, 80));
  return rows;
}

TEST(KeyboardTerminal, TypingAtTheEndWritesEachCharacterOnce) {
  TerminalKeys t;
  t.Type({"logo.bmp\r"});
  t.console.Put("P:");
  t.keyboard.ReadLine();
  // The bytes are compared directly here: typing at the end of the line needs no cursor movement
  // and no redrawing.
  EXPECT_EQ(t.platform.output, "P:logo.bmp\r\n");
}

TEST(KeyboardTerminal, RecalledAnswerRewritesFromTheFirstDifferenceRowsBelow) {
  TerminalKeys t;
  const std::string prompt(30, 'p');
  std::string earlier = std::string(150, 'A') + "earlier";
  // With the prompt the text fills two rows, and the answers differ from column 20 of the third.
  // Home puts the cursor far above that place before Up recalls the answer. The "!" then lands at
  // the end, since a recalled line leaves the cursor behind its last character.
  t.Type({earlier + "\r", std::string(150, 'A') + "now" + kHome + kUp + "!\r"});
  t.console.Put(prompt);
  EXPECT_EQ(t.keyboard.ReadLine(), earlier);
  t.console.Put(prompt);
  EXPECT_EQ(t.keyboard.ReadLine(), earlier + "!");
  std::vector<std::string> rows = Rows(prompt + earlier);
  std::vector<std::string> again = Rows(prompt + earlier + "!");
  rows.insert(rows.end(), again.begin(), again.end());
  // The row the cursor is on after Enter.
  rows.push_back("");
  EXPECT_EQ(t.ScreenLines(), rows);
}

// The Backspace, the Left and the insertion must leave no trace in a pipe; it gets the line as it
// stood at Enter.
TEST(KeyboardTerminal, StreamOutputGetsTheFinishedLineOnly) {
  TerminalKeys t(false);
  t.Type(
      {"ab\x7f"
       "c" +
       kLeft + "X\r"});
  t.console.Put("P:");
  EXPECT_EQ(t.keyboard.ReadLine(), "aXc");
  EXPECT_EQ(t.platform.output, "P:aXc\n");
}

TEST(KeyboardTerminal, LongLineEditsAcrossScreenRows) {
  TerminalKeys t;
  const std::string prompt = "path\\filename of BMP-File    :";
  std::string text;
  for (int i = 0; i < 200; ++i) text += static_cast<char>('a' + i % 26);
  std::string keys = text + kHome + "X";
  for (int i = 0; i < 60; ++i) keys += kRight;
  keys += "Y";
  for (int i = 0; i < 90; ++i) keys += kDelete;  // the line shrinks by a row
  keys += kEnd + "Z";
  t.Type({keys});
  t.console.Put(prompt);
  t.platform.input.push_back('\r');

  // Home and X put one character in front, 60 steps right lead behind text[59], and the 90
  // deletions take text[60] to text[149]. With the prompt the line shrinks from 232 characters on
  // three rows to 142, then Z makes it 143 on two; the third row must be cleared.
  std::string expected = "X" + text.substr(0, 60) + "Y" + text.substr(150) + "Z";
  EXPECT_EQ(t.keyboard.ReadLine(), expected);
  std::vector<std::string> rows = Rows(prompt + expected);
  rows.push_back("");
  EXPECT_EQ(t.ScreenLines(), std::vector<std::string>(rows.begin(), rows.end()));
}

// Prompt and text fill the row exactly, 30 + 50. The cursor may already count as being on the next
// row, and Enter must not move down a second time.
TEST(KeyboardTerminal, LineEndingInColumn80MakesNoEmptyLine) {
  TerminalKeys t;
  const std::string prompt(30, 'p');
  std::string text(50, 'x');
  t.Type({text + kLeft + kRight + "\r"});
  t.console.Put(prompt);
  EXPECT_EQ(t.keyboard.ReadLine(), text);
  t.console.Put("next");
  EXPECT_EQ(t.ScreenLines(), (std::vector<std::string>{prompt + text, "next"}));
}

TEST(KeyboardTerminal, CursorAfterColumn80StaysOnItsRow) {
  TerminalKeys t;
  const std::string prompt(30, 'p');
  // 50 characters end in column 80; one more goes to the next row, and
  // Backspace brings the cursor back behind the 80th.
  t.Type({std::string(50, 'x') + "y\x7f"
                                 "\x7f"
                                 "z\r"});
  t.console.Put(prompt);
  // The first Backspace takes the y and the second the 50th x, so the z fills column 80 again.
  EXPECT_EQ(t.keyboard.ReadLine(), std::string(49, 'x') + "z");
  t.console.Put("next");
  EXPECT_EQ(t.ScreenLines(),
            (std::vector<std::string>{prompt + std::string(49, 'x') + "z", "next"}));
}

// A prompt of 80 characters leaves no room on its row. The second answer is empty, and its Enter
// must not add a blank row before "next".
TEST(KeyboardTerminal, PromptFillingItsRowStartsTheLineOnTheNext) {
  TerminalKeys t;
  t.Type({"ab\r", "\r"});
  t.console.Put(std::string(80, 'p'));
  EXPECT_EQ(t.keyboard.ReadLine(), "ab");
  t.console.Put(std::string(80, 'q'));
  EXPECT_EQ(t.keyboard.ReadLine(), "");
  t.console.Put("next");
  EXPECT_EQ(t.ScreenLines(),
            (std::vector<std::string>{std::string(80, 'p'), "ab", std::string(80, 'q'), "next"}));
}

// Ctrl-D on an empty line is the end of input, as on any Unix prompt; the
// terminal goes back to its settings and the cursor to a fresh line.
TEST(KeyboardTerminal, CtrlDOnAnEmptyLineEndsTheInput) {
  TerminalKeys t;
  // Two Backspaces empty the line, so Ctrl-D ends the input although more is typed behind it.
  t.Type(
      {"ab\x7f\x7f\x04"
       "never\r"});
  t.console.Put("P:");
  EXPECT_THROW(t.keyboard.ReadLine(), InputEnded);
  EXPECT_FALSE(t.platform.rawMode);
  EXPECT_EQ(t.console.column(), 0);
  EXPECT_EQ(t.ScreenLines(), (std::vector<std::string>{"P:", ""}));
}

// The cursor is under the b: the first two Ctrl-D delete b and c. The third finds nothing to
// delete, but the line still holds the a, so it does not end the input.
TEST(KeyboardTerminal, CtrlDInALineDeletesTheCharacterUnderTheCursor) {
  TerminalKeys t;
  t.Type({"abc" + kLeft + kLeft +
          "\x04\x04\x04"
          "d\r"});
  EXPECT_EQ(t.keyboard.ReadLine(), "ad");
}

// The cursor stands behind the prompt, so a line end is written before the exception is thrown and
// what follows starts on a fresh row.
TEST(KeyboardTerminal, CtrlDAtAKeyQuestionEndsTheInput) {
  TerminalKeys t;
  t.Type({"\x04"});
  t.console.Put("[J]/N ");
  EXPECT_THROW(t.keyboard.ReadKey(), InputEnded);
  EXPECT_FALSE(t.platform.rawMode);
  EXPECT_EQ(t.ScreenLines(), (std::vector<std::string>{"[J]/N", ""}));
}

// Standard input a terminal, standard output a pipe: the line is drawn on
// the terminal while it is typed, the transcript gets the stream's echo.
TEST(KeyboardTerminal, TypingShowsOnTheTerminalWhenOutputIsAPipe) {
  TerminalKeys t(false);
  t.Type(
      {"abX\x7f"
       "c" +
           kLeft,
       "\r"});
  t.console.Put("P:");
  EXPECT_EQ(t.keyboard.ReadLine(), "abc");
  EXPECT_EQ(t.platform.output, "P:abc\n");
  // Before Enter the terminal showed the line behind the prompt's column...
  std::string drawn = t.platform.terminal.substr(0, t.platform.terminal.rfind("\x1b[3G\x1b[J"));
  // The prompt went to the pipe, so it is put in front to give the drawn text its right columns.
  Screen screen("P:" + drawn);
  EXPECT_EQ(screen.Lines(), (std::vector<std::string>{"P:abc"}));
  // Counted from 0, the c is in column 4, and Left has put the cursor on it.
  EXPECT_EQ(screen.column(), 4);
  // ... and took it away again for the transcript's copy.
  EXPECT_EQ(Screen("P:" + t.platform.terminal).Lines(), (std::vector<std::string>{"P:"}));
}

// There is nowhere to draw the line while it is typed, but editing and the echo to the pipe go on
// as usual.
TEST(KeyboardTerminal, WithoutAControllingTerminalTheTranscriptStillGetsTheLine) {
  TerminalKeys t(false);
  t.platform.controllingTerminal = false;
  t.Type({"ab\r"});
  t.console.Put("P:");
  EXPECT_EQ(t.keyboard.ReadLine(), "ab");
  EXPECT_EQ(t.platform.output, "P:ab\n");
}

// TERM=dumb (or unset): the terminal keeps its own line editing and echo,
// and nothing but the characters is written.
TEST(KeyboardTerminal, DumbTerminalReadsTheLineWithItsOwnEcho) {
  for (bool unset : {false, true}) {
    TerminalKeys t;
    if (unset) {
      t.platform.environment.erase("TERM");
    } else {
      t.platform.environment["TERM"] = "dumb";
    }
    t.Type({"abc\n"});
    t.console.Put("P:");
    EXPECT_EQ(t.keyboard.ReadLine(), "abc");
    EXPECT_EQ(t.platform.rawModeEntries, 0);
    EXPECT_EQ(t.console.column(), 0);
    t.console.Flush();
    // The terminal has shown the typed line itself; writing it again would show it twice.
    EXPECT_EQ(t.platform.output, "P:");
  }
}

// The terminal's own echo does not reach the pipe, so here the line has to be written after the
// prompt.
TEST(KeyboardTerminal, DumbTerminalWithOutputToAPipeEchoesToTheTranscript) {
  TerminalKeys t(false);
  t.platform.environment["TERM"] = "dumb";
  t.Type({"abc\n"});
  t.console.Put("P:");
  EXPECT_EQ(t.keyboard.ReadLine(), "abc");
  EXPECT_EQ(t.platform.output, "P:abc\n");
}

// Up and Down recall the answers of the same question only; a repeat is
// stored once.
TEST(KeyboardTerminal, HistoryIsKeptPerQuestion) {
  TerminalKeys t;
  const LineQuestion path{"path", true};
  const LineQuestion layer{"layer?"};
  // The pieces answer the reads below one by one. The second "logo.bmp" repeats the path
  // question's last answer and is not stored again, so two steps up from the empty line pass a.bmp
  // and reach it. Three steps up at the layer question stay at its one answer.
  t.Type({"logo.bmp\r", "16\r", "logo.bmp\r", "16\r", "a.bmp\r", kUp + "\r", kUp + kUp + "\r",
          kUp + kUp + kUp + "\r"});
  EXPECT_EQ(t.keyboard.ReadLine(path), "logo.bmp");
  EXPECT_EQ(t.keyboard.ReadLine(layer), "16");
  EXPECT_EQ(t.keyboard.ReadLine(path), "logo.bmp");
  EXPECT_EQ(t.keyboard.ReadLine(layer), "16");
  EXPECT_EQ(t.keyboard.ReadLine(path), "a.bmp");
  EXPECT_EQ(t.keyboard.ReadLine(layer), "16");       // the layer question's own answer
  EXPECT_EQ(t.keyboard.ReadLine(path), "logo.bmp");  // paths: logo.bmp a.bmp
  EXPECT_EQ(t.keyboard.ReadLine(layer), "16");       // "16" was stored once
}

// The beeps are counted apart from the screen rows, since a beep leaves no mark there.
struct CompletionCase {
  const char* name;
  std::vector<std::string> pieces;
  std::string line;
  std::vector<std::string> shown;  // the screen after Enter
  int beeps;
};

class KeyboardTerminalCompletion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(KeyboardTerminalCompletion, TabCompletesPaths) {
  TerminalKeys t;
  // The names are chosen to share beginnings: lo is unique, l is not, the two files in pics agree
  // up to "bo", and sub is itself the start of subdir2.
  for (const char* file : {"logo.bmp", "lines.bmp", "pics/board.bmp", "pics/bolt.bmp", ".hidden"})
    t.platform.files[file] = "";
  t.platform.folders.insert("pics");
  t.platform.folders.insert("plans");
  t.platform.folders.insert("sub");
  t.platform.folders.insert("subdir2");
  for (size_t i = 0; i < GetParam().pieces.size(); ++i) {
    if (i > 0) t.platform.input.push_back(FakePlatform::kPause);
    t.platform.Type(GetParam().pieces[i]);
  }
  t.console.Put("P:");
  EXPECT_EQ(t.keyboard.ReadLine({"path", true}), GetParam().line);
  EXPECT_EQ(t.ScreenLines(), GetParam().shown);
  EXPECT_EQ(Screen(t.platform.output).beeps(), GetParam().beeps);
}

// A Tab that adds text does not beep, and if several names still fit, the next Tab lists them:
// "su" becomes "sub", then both folders are shown. For "l" the first Tab adds nothing and beeps.
// With no candidate at all, both Tabs beep. In "lo.txt" four steps left put the cursor behind
// "lo", so "go.bmp" is inserted there. The listed names are padded to the longest plus two blanks,
// 8 + 2 for "subdir2/".
INSTANTIATE_TEST_SUITE_P(
    Paths, KeyboardTerminalCompletion,
    ::testing::Values(
        CompletionCase{"Unique", {"lo\t\r"}, "logo.bmp", {"P:logo.bmp", ""}, 0},
        CompletionCase{"Folder", {"pic\t\r"}, "pics/", {"P:pics/", ""}, 0},
        CompletionCase{"InAFolder", {"pics/bol\t\r"}, "pics/bolt.bmp", {"P:pics/bolt.bmp", ""}, 0},
        CompletionCase{"CommonPart", {"pics/b\t\r"}, "pics/bo", {"P:pics/bo", ""}, 0},
        CompletionCase{
            "SecondTabLists", {"l\t\tx\r"}, "lx", {"P:l", "lines.bmp  logo.bmp", "P:lx", ""}, 1},
        CompletionCase{"SecondTabListsAfterTheCommonPart",
                       {"su\t\tx\r"},
                       "subx",
                       {"P:sub", "sub/      subdir2/", "P:subx", ""},
                       0},
        CompletionCase{"ListedAgainAtEachTab",
                       {"pics/b\t\t\t\r"},
                       "pics/bo",
                       {"P:pics/bo", "board.bmp  bolt.bmp", "P:pics/bo", "board.bmp  bolt.bmp",
                        "P:pics/bo", ""},
                       0},
        CompletionCase{"NoCandidate", {"z\t\t\r"}, "z", {"P:z", ""}, 2},
        CompletionCase{"HiddenOnlyWhenAsked", {".h\t\r"}, ".hidden", {"P:.hidden", ""}, 0},
        CompletionCase{"TextAfterTheCursorStays",
                       {"lo.txt" + kLeft + kLeft + kLeft + kLeft + "\t\r"},
                       "logo.bmp.txt",
                       {"P:logo.bmp.txt", ""},
                       0}),
    [](const auto& info) { return std::string(info.param.name); });

// The file would complete "lo" if this question asked for a path; as it does not, Tab leaves the
// line unchanged.
TEST(KeyboardTerminal, TabIsNoKeyAtOtherQuestions) {
  TerminalKeys t;
  t.platform.files["logo.bmp"] = "";
  t.Type({"lo\t\r"});
  EXPECT_EQ(t.keyboard.ReadLine({"layer?"}), "lo");
}

}  // namespace
}  // namespace pixtrace
