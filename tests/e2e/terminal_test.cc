// The program in a real pseudo-terminal, keys typed one by one as a person
// types them: colours, the line editor, the row counter, and the terminal
// left exactly as it was however the program ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "process.h"
#include "support/bmp_writer.h"
#include "support/screen.h"
#include "transcript.h"

namespace pixtrace::testing {
namespace {

// Sessions here have the default 80 columns, so the 30 characters stay on one row and can be
// waited for as a whole.
const char kPromptEnd[] = "path\\filename of BMP-File    :";

// The parameters of the last SGR sequence before `position` of `raw`.
std::string LastSgrBefore(const std::string& raw, size_t position) {
  // For "\x1b[91mFile" and the position of the F the result is "91". Sequences that end in another
  // letter than m are passed over. "none" means that no colour was set before the position, while
  // an empty result stands for "\x1b[m", which resets.
  std::string found = "none";
  for (size_t at = raw.find("\x1b[", 0); at != std::string::npos && at < position;
       at = raw.find("\x1b[", at + 2)) {
    size_t end = raw.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && raw[end] == 'm') found = raw.substr(at + 2, end - at - 2);
  }
  return found;
}

// After the end no colour is left on: the last attribute change resets.
void ExpectAttributesReset(const std::string& raw) {
  // A reset is written with parameter 0 or with none. "none" fails as well, so a stream that never
  // sets an attribute does not pass.
  std::string last = LastSgrBefore(raw, raw.size());
  EXPECT_TRUE(last == "0" || last == "") << "last SGR: " << last;
}

TEST(Terminal, ErrorLineColoursAndCtrlCAtThePrompt) {
  TempFolder folder;
  TerminalSession session(folder.path());
  ASSERT_TRUE(session.WaitFor(kPromptEnd));
  session.Type("missing.bmp\r");
  ASSERT_TRUE(session.WaitFor("File not found"));
  // Positions are taken in the raw stream, because the colour in force at a text is the last one
  // set before it.
  size_t message = session.screen().find("File not found");
  // The blank in front keeps the typed name at the prompt from matching.
  ASSERT_TRUE(session.WaitFor(std::string(" missing.bmp")));
  EXPECT_TRUE(SgrHas(LastSgrBefore(session.screen(), message), {"91"}));
  // Searched from the message onwards. The message is expected in 91, light red, and the name
  // behind it back in 37, light grey.
  size_t path = session.screen().find(" missing.bmp", message);
  EXPECT_TRUE(SgrHas(LastSgrBefore(session.screen(), path), {"37"}));
  usleep(300000);  // the prompt again
  session.Type("\x03");
  RunResult result = session.Wait();
  EXPECT_EQ(result.signal, SIGINT);
  EXPECT_TRUE(session.SettingsUnchanged());
  ExpectAttributesReset(result.out);
}

// An error that ends the run leaves the message colour (light red) set in
// the program; the terminal still gets its attributes reset.
TEST(Terminal, ErrorEndLeavesNoColourOn) {
  TempFolder folder;
  // A file of no bytes opens but has no header to read, so the run ends by itself with a message
  // and status 0, and the test types nothing more.
  folder.Write("empty.bmp", "");
  TerminalSession session(folder.path());
  ASSERT_TRUE(session.WaitFor(kPromptEnd));
  session.Type("empty.bmp\r");
  RunResult result = session.Wait();
  EXPECT_EQ(result.exitStatus, 0);
  size_t message = result.out.find("Input past end");
  ASSERT_NE(message, std::string::npos);
  EXPECT_TRUE(SgrHas(LastSgrBefore(result.out, message), {"91"}));
  EXPECT_TRUE(session.SettingsUnchanged());
  ExpectAttributesReset(result.out);
}

TEST(Terminal, SigtermDuringThePauseRestoresTheTerminal) {
  TempFolder folder;
  TerminalSession session(folder.path());
  // This text comes before the first prompt, so the signal arrives before any question is asked.
  ASSERT_TRUE(session.WaitFor("README.TXT"));
  session.Signal(SIGTERM);
  RunResult result = session.Wait();
  // The program still ends by the signal after restoring the terminal, so its parent sees SIGTERM
  // and not an ordinary exit.
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_TRUE(session.SettingsUnchanged());
  ExpectAttributesReset(result.out);
}

struct EditCase {
  const char* name;
  std::string keys;  // typed before Enter; "|" stands for a pause
  std::string path;  // the line the program reads
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LineEditor : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditor, KeysEditTheLine) {
  TempFolder folder;
  TerminalSession session(folder.path());
  ASSERT_TRUE(session.WaitFor(kPromptEnd));
  // Each byte is sent on its own, so a key sequence such as "\x1b[D" reaches the program in
  // pieces. The pause is for a lone Escape: without it the next character could be taken as part
  // of a sequence.
  for (char key : GetParam().keys) {
    if (key == '|') {
      usleep(300000);
    } else {
      session.Type(std::string(1, key));
    }
  }
  session.Type("\r");
  ASSERT_TRUE(session.WaitFor("File not found"));
  // The result is not checked: this gives the name after the message up to a second to arrive
  // before Ctrl-C ends the run.
  session.WaitFor("\x1b[37", 1);
  usleep(200000);
  session.Type("\x03");
  RunResult result = session.Wait();
  Screen screen(result.out);
  // The message repeats the line as the program read it, so this tests the text handed over and
  // not merely its picture at the prompt.
  EXPECT_TRUE(screen.HasLine("File not found " + GetParam().path)) << result.out;
  EXPECT_TRUE(session.SettingsUnchanged());
}

// Home and End come in the three spellings terminals send: "\x1b[H", "\x1b[1~" and "\x1bOH", and
// the same for End. In the Backspace case the literal is split because a c directly after "\x7f"
// would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(E2e, LineEditor,
                         ::testing::Values(EditCase{"Backspace",
                                                    "abx\x7f"
                                                    "c",
                                                    "abc"},
                                           EditCase{"ControlH",
                                                    "abx\b"
                                                    "c",
                                                    "abc"},
                                           EditCase{"LeftThenInsert", "ac\x1b[Db", "abc"},
                                           EditCase{"RightAfterLeft", "ac\x1b[D\x1b[Cd", "acd"},
                                           EditCase{"HomeAndEnd", "bc\x1b[Ha\x1b[Fd", "abcd"},
                                           EditCase{"HomeAndEndTilde", "bc\x1b[1~a\x1b[4~d",
                                                    "abcd"},
                                           EditCase{"HomeAndEndSs3", "bc\x1bOHa\x1bOFd", "abcd"},
                                           EditCase{"Delete", "abxc\x1b[D\x1b[D\x1b[3~", "abc"},
                                           EditCase{"EscapeClears", "xyz\x1b|abc", "abc"},
                                           EditCase{"FunctionKeyIgnored",
                                                    "a\x1b[15~"
                                                    "bc",
                                                    "abc"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Terminal, LongLineIsRefusedWithABeep) {
  TempFolder folder;
  TerminalSession session(folder.path());
  ASSERT_TRUE(session.WaitFor(kPromptEnd));
  // Five characters more than the line holds. The surplus is dropped with a beep, and Enter still
  // hands over the first 255.
  session.Type(std::string(260, 'a') + "\r");
  ASSERT_TRUE(session.WaitFor("File not found"));
  usleep(200000);
  session.Type("\x03");
  RunResult result = session.Wait();
  EXPECT_GE(Screen(result.out).beeps(), 1);
  // The line holds 255 characters: the message shows exactly those.
  std::string plain;
  // Removes escape sequences, line ends and beeps, so the name wrapped over several rows becomes
  // one piece. The index jumps to the letter that ends a sequence, and the loop's own step moves
  // past it.
  for (size_t i = 0; i < result.out.size(); ++i) {
    if (result.out[i] == '\x1b') {
      i = result.out.find_first_of("ABCDGHJKm~", i + 2);
      if (i == std::string::npos) break;
    } else if (result.out[i] != '\r' && result.out[i] != '\n' && result.out[i] != '\a') {
      plain += result.out[i];
    }
  }
  // "Pfad" begins the prompt that follows, so the name must stop after exactly 255 characters, and
  // the next line rules out a longer one.
  EXPECT_NE(plain.find("File not found " + std::string(255, 'a') + "Pfad"), std::string::npos);
  EXPECT_EQ(plain.find("File not found " + std::string(256, 'a')), std::string::npos);
  EXPECT_TRUE(session.SettingsUnchanged());
}

int RoadPixel(int c, int r) { return c >= 10 && c <= 49 && r >= 20 && r <= 49 ? 0 : 1; }

TEST(Terminal, WholeRunShowsColoursInUtf8AndEndsClean) {
  TempFolder folder;
  folder.Write("logo.bmp", MakeBitmap({100, 100, 1, RoadPixel}));
  TerminalSession session(folder.path());
  ASSERT_TRUE(session.WaitFor(kPromptEnd));
  session.Type("logo.bmp\r");
  ASSERT_TRUE(session.WaitFor("[D]/S ="));
  session.Type("S");
  ASSERT_TRUE(session.WaitFor("[J]/N "));
  session.Type("J");
  ASSERT_TRUE(session.WaitFor("scale factor X = "));
  session.Type("\r");
  ASSERT_TRUE(session.WaitFor("[ENTER] ="));
  session.Type("\r");
  ASSERT_TRUE(session.WaitFor("destination layer? ="));
  session.Type("16\r");
  ASSERT_TRUE(session.WaitFor("color filter =$"));
  session.Type("0\r");
  RunResult result = session.Wait();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(session.SettingsUnchanged());
  ExpectAttributesReset(result.out);
  const std::string& raw = result.out;
  // Code page 850 texts arrive as UTF-8 under a UTF-8 locale.
  EXPECT_NE(raw.find("Wert (hex) f\xc3\xbcr Farbfilter"), std::string::npos);
  // The same texts that come through a pipe as the single bytes 0x81 and 0x84 arrive here as the
  // two-byte sequences c3 bc and c3 a4.
  EXPECT_NE(raw.find("besch\xc3\xa4"
                     "ftigt!"),
            std::string::npos);
  // The file name in bright white, the dialog in light grey.
  size_t name = raw.find("logo.bmp", raw.find("logo.bmp") + 1);
  // The first occurrence is the name as typed at the prompt, so the second one, which the program
  // prints, is the one checked.
  EXPECT_TRUE(SgrHas(LastSgrBefore(raw, name), {"97"}));
  EXPECT_TRUE(SgrHas(LastSgrBefore(raw, raw.find("ist eine")), {"37"}));
  // The filter value blinks in the report line and in its cell: 4000
  // pixels of value 0 are shown as 400 in red, blinking.
  size_t filterLine = raw.find("Es wurde die Farbe ");
  EXPECT_TRUE(SgrHas(LastSgrBefore(raw, raw.find("$0", filterLine)), {"5", "97"}));
  // Searched from the filter line onwards, so the match is the cell of the table below it.
  // Parameter 5 is blinking and 31 red, and both must be in force at the cell.
  size_t cell = raw.find(" 400", filterLine);
  ASSERT_NE(cell, std::string::npos);
  EXPECT_TRUE(SgrHas(LastSgrBefore(raw, cell), {"5", "31"}));
  size_t legend = raw.find("~*10000");
  EXPECT_TRUE(SgrHas(LastSgrBefore(raw, legend), {"35"}));
  Screen screen(raw);
  EXPECT_TRUE(screen.HasLine("Start Eagle and read the BMP.SCR file with SCRIPT-Command."));
}

TEST(Terminal, RowCounterOverwritesInPlace) {
#ifdef PIXTRACE_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot be set under the sanitizers";
#endif
  TempFolder folder;
  // A whole-image grid would take 80 MB, more than the 64 MB limit leaves.
  folder.Write("wide.bmp",
               MakeBitmap({8000, 2500, 1, [](int c, int r) { return (c / 500 + r / 250) % 2; }}));
  RunOptions options;
  // 64 * 1024 * 1024 bytes, set for the child process alone. The limit makes the program take the
  // way that works without the whole-image grid.
  options.addressSpaceLimit = 64LL << 20;
  TerminalSession session(folder.path(), options);
  ASSERT_TRUE(session.WaitFor(kPromptEnd));
  // The whole dialog is typed ahead: the file name, S and J, two empty scale factors, the layer
  // and the filter value.
  session.Type("wide.bmp\rSJ\r\r16\r0\r");
  // Twenty million pixels take longer than the usual 20 seconds may allow, above all on a slow
  // machine.
  RunResult result = session.Wait(60);
  EXPECT_EQ(result.exitStatus, 0);
  Screen screen(result.out);
  // The replayed screen keeps what was written last in each place, so a counter that overwrites
  // itself leaves one line with its final value.
  EXPECT_TRUE(screen.HasLine("Y= 2500   2500")) << result.out.substr(0, 3000);
  EXPECT_TRUE(SgrHas(LastSgrBefore(result.out, result.out.find("Der freie")), {"94"}));
  EXPECT_TRUE(SgrHas(LastSgrBefore(result.out, result.out.find("Ich mach's")), {"92"}));
  EXPECT_TRUE(session.SettingsUnchanged());
}

}  // namespace
}  // namespace pixtrace::testing
