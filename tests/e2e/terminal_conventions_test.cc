// The dialog in a pseudo-terminal of a real size, as people use terminals
// today: the line editor at any width and after a resize, Ctrl-D as the end
// of input, NO_COLOR and TERM=dumb, a locale that is not UTF-8, output to a
// pipe while typing on the terminal, history per question and Tab.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"
#include "support/screen.h"

namespace pixtrace::testing {
namespace {

// Thirty characters long, so it wraps on the 20-column terminal and fits on one row at the other
// widths used here.
const std::string kPrompt = "path\\filename of BMP-File    :";

// A 40 x 30 block of value 0 on a ground of 1. The tests here use it for a valid two-colour file
// that leads the dialog past the file prompt.
int RoadPixel(int c, int r) { return c >= 10 && c <= 49 && r >= 20 && r <= 49 ? 0 : 1; }

// The rows a terminal `width` wide shows for `text` begun in its column 0.
std::vector<std::string> Wrapped(const std::string& text, int width) {
  // A text of 45 characters at width 20 gives rows of 20, 20 and 5. A length that is an exact
  // multiple of the width adds no empty row at the end, and an empty text gives no rows at all.
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(width))
    rows.push_back(text.substr(at, static_cast<std::size_t>(width)));
  return rows;
}

// The screen's rows from the last one where the file prompt begins.
std::vector<std::string> RowsFromPrompt(const Screen& screen) {
  std::vector<std::string> lines = screen.Lines();
  // Searches upwards, so prompts answered earlier stay out of the result. Sixteen characters of
  // the prompt are compared because the whole of it does not fit on a 20-column row.
  for (std::size_t i = lines.size(); i-- > 0;)
    if (lines[i].rfind(kPrompt.substr(0, 16), 0) == 0)
      return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
  // With no prompt on the screen the result is empty, which differs from the expected rows, so a
  // caller's comparison fails and shows both.
  return {};
}

// Runs through a to z and starts again, so a lost, doubled or shifted stretch shows up in a long
// line: 28 letters end in "zab".
std::string Letters(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// Waits until `check` holds (the program may be slow, under the sanitizers).
template <typename Check>
bool Eventually(TerminalSession& session, Check check, double seconds = 5) {
  // Settle both waits and reads the terminal, and without it the check would look at the same
  // screen text each time round. The check after the loop counts what the last read brought in.
  for (double waited = 0; waited < seconds; waited += 0.1) {
    if (check()) return true;
    session.Settle(0.1);
  }
  return check();
}

// Call this with an empty line at the file prompt or at a question: inside a text, Ctrl-D deletes
// the character under the cursor and the program would go on waiting. The settings are compared
// after the program has ended, since the line editor may change them while it runs.
void EndWithCtrlD(TerminalSession& session) {
  session.Type("\x04");
  RunResult result = session.Wait();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(session.SettingsUnchanged());
}

class TerminalWidth : public ::testing::TestWithParam<int> {};

// Typing, Backspace, Home and End keep the screen equal to the line, which
// wraps over as many rows as the terminal's width needs.
TEST_P(TerminalWidth, ScreenEqualsTheLineBeingEdited) {
  const int width = GetParam();
  TempFolder folder;
  RunOptions options;
  options.columns = width;
  TerminalSession session(folder.path(), options);
  // Waits for the last eight characters alone. At width 20 the prompt is split into 20 and 10
  // characters, and these eight lie together on the second row.
  ASSERT_TRUE(session.WaitFor(kPrompt.substr(kPrompt.size() - 8)));
  session.Settle();
  // Ten Backspaces cut the sixteen letters to "abcdef", Home puts X in front, End returns behind
  // the f for 120 more letters, and two Lefts place Y before the last two.
  session.Type("abcdefghijklmnop" + std::string(10, '\x7f') + "\x1b[HX\x1b[F" + Letters(120) +
               "\x1b[D\x1b[DY");
  // The line is 7 + 118 + 1 + 2 = 128 characters, 158 with the prompt: eight rows at width 20,
  // four at 40, two at 80 and at 132.
  std::string line = "Xabcdef" + Letters(118) + "Y" + Letters(120).substr(118);
  auto rows = [&] { return RowsFromPrompt(Screen(session.screen(), width)); };
  // The result is not used, because the comparison that follows repeats the check and prints both
  // sets of rows when they differ.
  Eventually(session, [&] { return rows() == Wrapped(kPrompt + line, width); });
  EXPECT_EQ(rows(), Wrapped(kPrompt + line, width)) << session.screen();
  session.Type("\x1b[F\r");
  ASSERT_TRUE(session.WaitFor("File not found"));
  session.Settle();
  // The message names the line as it was edited.
  std::string plain;
  // The rows are joined without breaks, so that a name wrapped over several rows can be found as
  // one piece. The search for it then starts at the last message, which keeps the copy typed at
  // the prompt from matching.
  for (const std::string& row : Screen(session.screen(), width).Lines()) plain += row;
  std::size_t message = plain.rfind("File not found");
  ASSERT_NE(message, std::string::npos);
  EXPECT_NE(plain.find(line, message), std::string::npos);
  EndWithCtrlD(session);
}

INSTANTIATE_TEST_SUITE_P(E2e, TerminalWidth, ::testing::Values(20, 40, 80, 132),
                         [](const auto& info) { return std::to_string(info.param); });

// Widths in columns before and after the resize.
struct ResizeCase {
  int from;
  int to;
};

class TerminalResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(TerminalResize, LineIsRedrawnAtTheNewWidth) {
  TempFolder folder;
  RunOptions options;
  options.columns = GetParam().from;
  TerminalSession session(folder.path(), options);
  ASSERT_TRUE(session.WaitFor(kPrompt.substr(kPrompt.size() - 8)));
  session.Settle();
  // With the prompt this makes 30 + 50 = 80 characters: exactly one full row at 80 columns, two at
  // 40, and part of a row at 132. The resize from 80 therefore meets a line that ends at the right
  // edge.
  session.Type(Letters(50));
  session.Settle();
  // Marks where the output for the old width ends. The Settle before it matters, as bytes still on
  // their way would be counted to the new width.
  std::size_t before = session.screen().size();
  session.Resize(GetParam().to);
  session.Settle();
  session.Type("XYZ");
  // Replays the session as a terminal would have shown it: the first part at the old width, then
  // the resize, then the rest. Feeding it all at one width would wrap rows and move the cursor
  // differently from what the program had to deal with.
  auto rows = [&] {
    Screen screen(session.screen().substr(0, before), GetParam().from);
    screen.Resize(GetParam().to);
    screen.Feed(session.screen().substr(before));
    return RowsFromPrompt(screen);
  };
  // The line now has 83 characters: 40, 40 and 3 at width 40, one row at 132, and four full rows
  // and 3 characters at 20.
  const std::vector<std::string> expected = Wrapped(kPrompt + Letters(50) + "XYZ", GetParam().to);
  Eventually(session, [&] { return rows() == expected; });
  EXPECT_EQ(rows(), expected) << session.screen();
  session.Type("\x1b");  // Escape empties the line
  // Escape is also the first byte of the arrow and Home keys, so the pause keeps it apart from the
  // Ctrl-D that follows.
  session.Settle();
  EndWithCtrlD(session);
}

INSTANTIATE_TEST_SUITE_P(E2e, TerminalResize,
                         ::testing::Values(ResizeCase{80, 40}, ResizeCase{40, 132},
                                           ResizeCase{132, 20}),
                         [](const auto& info) {
                           return std::to_string(info.param.from) + "to" +
                                  std::to_string(info.param.to);
                         });

struct CtrlDCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> steps;  // wait for, then type
};

// GoogleTest finds this by the type's namespace and prints the name of a failing case in place of
// the struct's bytes.
void PrintTo(const CtrlDCase& c, std::ostream* os) { *os << c.name; }

class TerminalCtrlD : public ::testing::TestWithParam<CtrlDCase> {};

// Ctrl-D at any question ends the run as the end of piped input does.
TEST_P(TerminalCtrlD, EndsTheRunAndRestoresTheTerminal) {
  TempFolder folder;
  folder.Write("logo.bmp", MakeBitmap({100, 100, 1, RoadPixel}));
  TerminalSession session(folder.path());
  // The steps run in order, and each waits for its question before it types. Single-key questions
  // get just a letter, the others a text ending in Enter.
  for (const auto& [wait, keys] : GetParam().steps) {
    ASSERT_TRUE(session.WaitFor(wait)) << session.screen();
    session.Settle(0.1);
    session.Type(keys);
  }
  RunResult result = session.Wait();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(session.SettingsUnchanged());
  // Replays the raw stream, so the check sees the text as a line of the screen, without cursor
  // moves and colours in between.
  Screen screen(result.out);
  EXPECT_TRUE(screen.HasLine("end of input")) << result.out;
  // Matters for the Filter case, where the run ends at the last question: BMP.SCR may be missing
  // or have contents, but an empty one fails the test.
  EXPECT_FALSE(folder.Exists("BMP.SCR") && folder.Read("BMP.SCR").empty() &&
               std::string(GetParam().name) == "Filter");
}

// The cases stop at the file prompt, a single-key question, a number prompt and the filter
// question. AfterEditingToEmpty types two letters and takes them back, to show that a line emptied
// by hand counts as empty for Ctrl-D.
INSTANTIATE_TEST_SUITE_P(
    E2e, TerminalCtrlD,
    ::testing::Values(
        CtrlDCase{"FilePrompt", {{"BMP-File    :", "\x04"}}},
        CtrlDCase{"AfterEditingToEmpty", {{"BMP-File    :", "ab\x7f\x7f\x04"}}},
        CtrlDCase{"KeyQuestion", {{"BMP-File    :", "logo.bmp\r"}, {"[D]/S =", "\x04"}}},
        CtrlDCase{"NumberPrompt",
                  {{"BMP-File    :", "logo.bmp\r"}, {"[D]/S =", "D"}, {"DPI? =", "\x04"}}},
        CtrlDCase{"Filter",
                  {{"BMP-File    :", "logo.bmp\r"},
                   {"[D]/S =", "S"},
                   {"[J]/N ", "J"},
                   {"scale factor X = ", "\r"},
                   {"[ENTER] =", "\r"},
                   {"destination layer? =", "16\r"},
                   {"color filter =$", "\x04"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalCtrlD, InALineDeletesUnderTheCursor) {
  TempFolder folder;
  TerminalSession session(folder.path());
  ASSERT_TRUE(session.WaitFor("BMP-File    :"));
  session.Settle(0.1);
  // Two Lefts from the end of "abxc" put the cursor on the x. Ctrl-D removes it, and Enter hands
  // over "abc", which the message then names.
  session.Type("abxc\x1b[D\x1b[D\x04\r");
  ASSERT_TRUE(session.WaitFor("File not found"));
  session.Settle();
  EXPECT_TRUE(Screen(session.screen()).HasLine("File not found abc"));
  EndWithCtrlD(session);
}

// After Ctrl-C the shell's prompt begins on a line of its own.
TEST(TerminalCtrlC, LeavesTheCursorOnAFreshLine) {
  TempFolder folder;
  TerminalSession session(folder.path());
  ASSERT_TRUE(session.WaitFor("BMP-File    :"));
  session.Settle(0.1);
  // Leaves the cursor in the middle of a row, so that column 0 after the end can only come from a
  // new line.
  session.Type("typed");
  session.Settle(0.1);
  session.Type("\x03");
  RunResult result = session.Wait();
  // The program ends by the signal itself and not with an exit status, so its parent can tell that
  // it was interrupted.
  EXPECT_EQ(result.signal, SIGINT);
  Screen screen(result.out);
  EXPECT_EQ(screen.column(), 0);
  EXPECT_EQ(screen.Lines().back(), "");
  EXPECT_TRUE(session.SettingsUnchanged());
}

// One environment and what it allows. A nullopt value removes the variable from the child's
// environment, which is not the same as an empty one.
struct ConventionCase {
  const char* name;
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  bool cursorMoves;  // escape sequences other than colours
};

void PrintTo(const ConventionCase& c, std::ostream* os) { *os << c.name; }

class TerminalConventions : public ::testing::TestWithParam<ConventionCase> {};

TEST_P(TerminalConventions, WriteNoSequenceOfTheKindsRuledOut) {
  TempFolder folder;
  RunOptions options;
  options.environment = GetParam().environment;
  TerminalSession session(folder.path(), options);
  ASSERT_TRUE(session.WaitFor("BMP-File    :"));
  session.Settle(0.1);
  session.Type("missing.bmp\r");
  // The blank in front tells the message from the typed text, which stands directly behind the
  // prompt's colon.
  ASSERT_TRUE(session.WaitFor(" missing.bmp", 5));
  session.Settle();
  session.Type("\x04");
  RunResult result = session.Wait();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(session.SettingsUnchanged());
  const std::string& out = result.out;
  EXPECT_TRUE(Screen(out).HasLine("File not found missing.bmp")) << out;
  // Neither colours nor attributes.
  for (std::size_t at = out.find("\x1b["); at != std::string::npos;
       at = out.find("\x1b[", at + 1)) {
    // Steps over the parameters to the letter that ends the sequence: "\x1b[91m" ends in m and
    // fails, "\x1b[2K" ends in K and passes.
    std::size_t end = out.find_first_not_of("0123456789;?", at + 2);
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(out[end], 'm') << out.substr(at, end - at + 1);
  }
  // Holds in both directions: with NO_COLOR the line editor must still move the cursor by escape
  // sequences, and with a dumb or unset TERM not one may appear.
  EXPECT_EQ(out.find('\x1b') != std::string::npos, GetParam().cursorMoves) << out;
}

INSTANTIATE_TEST_SUITE_P(E2e, TerminalConventions,
                         ::testing::Values(ConventionCase{"NoColor", {{"NO_COLOR", "1"}}, true},
                                           ConventionCase{"Dumb", {{"TERM", "dumb"}}, false},
                                           ConventionCase{
                                               "TermUnset", {{"TERM", std::nullopt}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under LANG=C everything written is ASCII: the umlauts spelt out.
TEST(TerminalLocale, CLocaleGetsAsciiWithTransliterations) {
  TempFolder folder;
  folder.Write("logo.bmp", MakeBitmap({100, 100, 1, RoadPixel}));
  RunOptions options;
  // LC_ALL overrides LANG, so setting LANG alone would do nothing where the tests run with an
  // LC_ALL of their own.
  options.environment = {{"LANG", "C"}, {"LC_ALL", "C"}};
  TerminalSession session(folder.path(), options);
  ASSERT_TRUE(session.WaitFor("BMP-File    :"));
  session.Settle(0.1);
  session.Type("logo.bmp\r");
  ASSERT_TRUE(session.WaitFor("[D]/S ="));
  // The remaining answers are typed ahead in one go: S and J as keys, Enter for both scale
  // factors, 16 for the layer and 0 for the filter value.
  session.Type("SJ\r\r16\r0\r");
  RunResult result = session.Wait();
  EXPECT_EQ(result.exitStatus, 0);
  // The cast is needed where char is signed: a byte from 0x80 up would be negative there and pass
  // as ASCII.
  EXPECT_TRUE(std::all_of(result.out.begin(), result.out.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  EXPECT_NE(result.out.find("Wert (hex) fuer Farbfilter"), std::string::npos) << result.out;
  EXPECT_TRUE(session.SettingsUnchanged());
}

// `pixtrace | tee log.txt`: the typed line shows on the terminal while the
// transcript goes through the pipe as stream output.
TEST(TerminalWithPipedOutput, TypingShowsOnTheTerminal) {
  TempFolder folder;
  RunOptions options;
  options.outputToPipe = true;
  TerminalSession session(folder.path(), options);
  // WaitFor looks at the terminal's output, but the prompt goes through the pipe here. So the
  // pipe's text is polled, up to 100 times for a tenth of a second.
  for (int i = 0; i < 100 && session.piped().find("BMP-File    :") == std::string::npos; ++i)
    session.Settle(0.1);
  ASSERT_NE(session.piped().find("BMP-File    :"), std::string::npos);
  session.Type("missing.bmp");
  session.Settle();
  // Checked before Enter is typed, so it is the typing itself that shows and not the message that
  // repeats the name.
  EXPECT_NE(session.screen().find("missing.bmp"), std::string::npos);
  session.Type("\r");
  session.Settle();
  session.Type("\x04");
  RunResult result = session.Wait();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(session.SettingsUnchanged());
  const std::string& piped = session.piped();
  // The pipe gets the finished line behind its prompt, once and with a plain line feed, while the
  // editing and the "end of input" notice stay on the terminal.
  EXPECT_NE(piped.find(kPrompt + "missing.bmp\n"), std::string::npos) << piped;
  EXPECT_NE(piped.find("File not found missing.bmp"), std::string::npos);
  EXPECT_EQ(piped.find('\x1b'), std::string::npos);
  EXPECT_NE(result.out.find("end of input"), std::string::npos);
}

// Up recalls the answers of the same question only.
TEST(TerminalHistory, EachQuestionRecallsItsOwnAnswers) {
  TempFolder folder;
  folder.Write("logo.bmp", MakeBitmap({100, 100, 1, RoadPixel}));
  TerminalSession session(folder.path());
  ASSERT_TRUE(session.WaitFor("BMP-File    :"));
  session.Settle(0.1);
  session.Type("missing.bmp\r");
  ASSERT_TRUE(session.WaitFor(" missing.bmp"));
  session.Settle();
  session.Type("\x1b[A");
  session.Settle(0.1);
  session.Type("\r");
  session.Settle();
  std::vector<std::string> lines = Screen(session.screen()).Lines();
  // One line comes from the typed name and one from the name that Up brought back.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "File not found missing.bmp"), 2)
      << session.screen();
  session.Type("logo.bmp\r");
  ASSERT_TRUE(session.WaitFor("[D]/S ="));
  session.Type("D");
  ASSERT_TRUE(session.WaitFor("DPI? ="));
  // Not a number, so the question is asked again, now with one answer in its history.
  session.Type("abc\r");
  ASSERT_TRUE(session.WaitFor("Korrigieren Sie die Eingabe"));
  session.Settle();
  // The DPI question's history holds "abc" once; no path.
  session.Type("\x1b[A\x1b[A\x1b[A\r");
  session.Settle();
  session.Type("\x04");
  RunResult result = session.Wait();
  EXPECT_EQ(result.exitStatus, 0);
  lines = Screen(result.out).Lines();
  // The first "abc" was typed and the second recalled. A history shared between the questions
  // would have led three Ups back to the file names, which the next check rules out.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "DPI? =abc"), 2);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.find("DPI? =") == 0 && l.find(".bmp") != std::string::npos;
                          }),
            0);
}

struct TabCase {
  const char* name;
  std::vector<std::string> files;
  std::string keys;      // typed at the file prompt
  std::string shown;     // a screen line that must appear
  std::string finished;  // what appears after Enter
};

void PrintTo(const TabCase& c, std::ostream* os) { *os << c.name; }

class TerminalTab : public ::testing::TestWithParam<TabCase> {};

TEST_P(TerminalTab, CompletesTheFilePath) {
  TempFolder folder;
  // The files are valid bitmaps, so a name completed in full leads on to the next question, and
  // that proves the program received it whole.
  for (const std::string& file : GetParam().files)
    folder.Write(file, MakeBitmap({100, 100, 1, RoadPixel}));
  TerminalSession session(folder.path());
  ASSERT_TRUE(session.WaitFor("BMP-File    :"));
  session.Settle(0.1);
  // Keys go one at a time with a pause after Tab, which gives the program time to complete the
  // name before the next key arrives.
  for (char key : GetParam().keys) {
    session.Type(std::string(1, key));
    if (key == '\t') session.Settle(0.2);
  }
  session.Settle();
  EXPECT_TRUE(Screen(session.screen()).HasLine(GetParam().shown)) << session.screen();
  session.Type("\r");
  EXPECT_TRUE(session.WaitFor(GetParam().finished, 5)) << session.screen();
  session.Settle();
  // Works after either outcome: the program stands at the scale question or at a new, empty file
  // prompt, and Ctrl-D ends the run at both.
  EndWithCtrlD(session);
}

// The names lines and logo share just the l, and sub1 and sub2 share "sub", so in the two listing
// cases the line still names no file and Enter brings the error. In SeveralThenUnique the added o
// leaves a single match.
INSTANTIATE_TEST_SUITE_P(
    E2e, TerminalTab,
    ::testing::Values(
        TabCase{"One", {"logo.bmp"}, "lo\t", kPrompt + "logo.bmp", "[D]/S ="},
        TabCase{
            "Several", {"lines.bmp", "logo.bmp"}, "l\t\t", "lines.bmp  logo.bmp", "File not found"},
        TabCase{"CommonPartThenList",
                {"sub1.bmp", "sub2.bmp"},
                "su\t\t",
                "sub1.bmp  sub2.bmp",
                "File not found"},
        TabCase{"SeveralThenUnique",
                {"lines.bmp", "logo.bmp"},
                "l\t\to\t",
                kPrompt + "logo.bmp",
                "[D]/S ="},
        TabCase{"None", {"logo.bmp"}, "zz\t", kPrompt + "zz", "File not found"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixtrace::testing
