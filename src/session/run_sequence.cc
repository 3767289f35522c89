#include "session/run_sequence.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/attempt_end.h"
#include "base/run_error.h"
#include "base/version.h"
#include "dialog/ask_settings.h"
#include "keys/line_prompt.h"
#include "pipeline/bitmap_attempt.h"
#include "report/color_report.h"
#include "session/header_refusal.h"
#include "session/recover.h"
#include "session/run_state.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

constexpr double kSecondsPerDay = 86400;
// The pause sleeps in short steps and looks at the clock after each one.
constexpr double kLongestSleep = 0.1;
constexpr double kShortestSleep = 0.01;  // the clock's resolution
// A clock that does not move with the time slept (a broken or frozen
// clock) must not hold the program forever.
constexpr double kMostSleptPerWait = 2;

void WriteLine(Console& console, std::string_view text) {
  WriteText(console, text, Separator::lineEnd);
}

void ShowBanner(RunState& state) {
  Console& console = state.console;
  console.ClearScreen();
  WriteLine(console, "PIXTRACE.EXE erzeugt aus einer BMP-Datei eine EAGLE-Scriptdatei,");
  WriteLine(console, "die als Hintergrundbild in EAGLE eingelesen werden kann.");
  WriteLine(console, "");
  WriteLine(console, "PIXTRACE.EXE generated an EAGLE-Script file from a BMP file,");
  WriteLine(console, "you can feed in this BMP.SCR file as a background picture.");
  WriteLine(console, "");
  WriteText(console, "Version ", Separator::none);
  WriteText(console, kVersion, Separator::none);
  WriteLine(console, "  " + std::string(kMakersNotice));
  WriteLine(console, "Lesen Sie LIESMICH.TXT / please read README.TXT");
}

// Waits until the clock shows at least one second more than at the start;
// the clock's return to 0 at midnight counts as 86,400 seconds later.
void WaitOneSecond(Platform& platform) {
  const double start = platform.SecondsSinceMidnight();
  double slept = 0;
  for (;;) {
    double elapsed = platform.SecondsSinceMidnight() - start;
    if (elapsed < 0) elapsed += kSecondsPerDay;
    if (elapsed >= 1 || slept >= kMostSleptPerWait) return;
    // A NaN elapsed (a clock gone wrong) sleeps the longest step.
    const double step = std::isnan(elapsed)
                            ? kLongestSleep
                            : std::clamp(1 - elapsed, kShortestSleep, kLongestSleep);
    platform.Sleep(step);
    slept += step;
  }
}

void AskBitmapPath(RunState& state) {
  Console& console = state.console;
  console.SetColors(pc::kLightGrey, pc::kBlack);
  WriteSeparator(console, Separator::lineEnd);
  WriteLine(console, "Pfad\\Dateiname der BMP-Datei :");
  WriteText(console, "path\\filename of BMP-File    :", Separator::none);
  state.bitmapPath = PromptPath(console, state.keyboard);
}

// One attempt, from the file prompt to the colour report. A run-time error
// leaves it wherever it happens.
void RunAttempt(RunState& state) {
  AskBitmapPath(state);
  const AttemptSteps steps{[&] {
                             AskSettings(state.console, state.keyboard, state.bitmapPath,
                                         state.geometry, state.settings, state.unitNames);
                           },
                           nullptr, nullptr};
  RunBitmapAttempt(state, &state.console, steps, ScriptTarget{});
  ShowColorReport(state.console, state.colorCounts, state.geometry.colorCount,
                  state.settings.colorFilter);
}

// What follows the end of an attempt: true when the run goes on at the file
// prompt.
bool AfterAttemptEnd(RunState& state, const AttemptEnd& end) {
  switch (end.kind) {
    case AttemptEnd::Kind::error:
      return RecoverFromError(state, end.number) == Recovery::filePrompt;
    case AttemptEnd::Kind::refused:
      ShowHeaderRefusal(state.console, state.bitmapPath, end.fault, state.geometry);
      CloseBothFiles(state.bitmapFile, state.scriptFile);
      return false;
    case AttemptEnd::Kind::inputEnded:
      CloseBothFiles(state.bitmapFile, state.scriptFile);
      return false;
  }
  return false;
}

}  // namespace

void PauseAfterBanner(RunState& state) {
  state.console.Flush();  // the banner is read during the pause
  for (int second = 1; second <= 3; ++second) WaitOneSecond(state.platform);
}

int RunProgram(Platform& platform, GridRoad road) {
  // The start-up tables (messages, stored slot lists, zeroed counts, unit
  // words, the settings' start values) are the run state's initial values.
  auto state = std::make_unique<RunState>(platform);
  state->gridRoad = road;
  bool bannerShown = false;
  for (;;) {
    const std::optional<AttemptEnd> end = CatchAttemptEnd([&] {
      if (!bannerShown) {
        bannerShown = true;
        ShowBanner(*state);
        PauseAfterBanner(*state);
      }
      RunAttempt(*state);
    });
    if (!end) break;
    if (AfterAttemptEnd(*state, *end)) continue;
    if (end->kind == AttemptEnd::Kind::inputEnded) {
      state->console.Finish();
      platform.WriteDiagnostic("end of input\n");
      return 0;
    }
    break;
  }
  state->console.Finish();
  return 0;
}

}  // namespace pixtrace
