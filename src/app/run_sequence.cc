#include "app/run_sequence.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "bitmap/header_scan.h"
#include "dialog/ask_settings.h"
#include "bitmap/unpack_packed_row.h"
#include "keys/line_prompt.h"
#include "base/run_error.h"
#include "base/version.h"
#include "text/text_writer.h"
#include "app/mark_contours.h"
#include "report/color_report.h"
#include "app/recover.h"
#include "model/run_state.h"
#include "app/line_by_line.h"
#include "script/preamble.h"
#include "app/whole_image.h"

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
    const double step =
        std::isnan(elapsed) ? kLongestSleep
                            : std::clamp(1 - elapsed, kShortestSleep, kLongestSleep);
    platform.Sleep(step);
    slept += step;
  }
}

void AskBitmapPath(RunState& state) {
  Console& console = state.console;
  console.SetColors(7, 0);
  WriteSeparator(console, Separator::lineEnd);
  WriteLine(console, "Pfad\\Dateiname der BMP-Datei :");
  WriteText(console, "path\\filename of BMP-File    :", Separator::none);
  state.bitmapPath = PromptPath(console, state.keyboard);
}

void ShowLineByLineNotices(Console& console) {
  console.SetColors(9, 0);
  WriteLine(console, "Der freie DOS-Speicherplatz reicht NICHT f\x81" "r ein zweidimensionales Array!");
  WriteLine(console, "Not enough DOS-Memory for a 2-dim. array!");
  console.SetColors(10, 0);
  WriteLine(console, "Ich mach's zeilenweise, ohne Kontur-Layer (199)");
  WriteLine(console, "I'll do it line by line without contour layer (199)");
  console.SetColors(7, 0);
}

// The marks of whole-image mode for rows 0..height and columns 0..rowPixels:
// packed where the picture allows it, else the byte grid. Either way an
// earlier attempt's grid goes first, so that its memory is free.
std::unique_ptr<WholeImageMarks> CreateWholeImageMarks(RunState& state) {
  const BitmapGeometry& geometry = state.geometry;
  if (state.gridRoad == GridRoad::packedWhereItFits &&
      FitsPackedMarks(geometry, state.masks, state.settings.colorFilter)) {
    state.markGrid = MarkGrid();
    return std::make_unique<PackedBitMarks>(geometry.height, geometry.rowPixels);
  }
  state.markGrid.Create(geometry.height, geometry.rowPixels);
  return std::make_unique<ByteGridMarks>(state.markGrid);
}

// One attempt, from the file prompt to the colour report. A run-time error
// leaves it wherever it happens.
void RunAttempt(RunState& state) {
  AskBitmapPath(state);
  state.bitmapFile.Probe(state.bitmapPath);
  state.bitmapFile.Open(state.bitmapPath);
  ScanHeaderFields(state.bitmapFile, state.console, state.bitmapPath, state.geometry);
  AskSettings(state.console, state.keyboard, state.bitmapPath, state.geometry, state.settings,
              state.unitNames);
  SkipToPixelData(state.bitmapFile, state.console, state.bitmapPath, state.geometry, state.masks);

  const BitmapGeometry& geometry = state.geometry;
  // 64-bit, so a picture beyond 32 bits is judged by its real size.
  const int64_t gridEstimate = GridEstimate(geometry.rowPixels, geometry.height);
  const auto freeMemory = static_cast<float>(state.platform.FreeMemory());
  state.scriptFile.Open("BMP.SCR", state.bitmapFile);
  WritePreamble(state.scriptFile, state.settings, state.unitNames);

  const bool wholeImage =
      static_cast<double>(gridEstimate) < static_cast<double>(freeMemory);
  if (wholeImage) {
    const std::unique_ptr<WholeImageMarks> marks = CreateWholeImageMarks(state);
    RunWholeImage(state, *marks);
    MarkContours(state, *marks);
  } else {
    ShowLineByLineNotices(state.console);
    state.markGrid.Create(0, geometry.rowPixels);
    RunLineByLine(state);
  }

  WriteClosing(state.scriptFile);
  // The script's last bytes reach the disk here; a failure is an error
  // like any other write.
  state.scriptFile.Close();
  state.bitmapFile.Close();
  ShowColorReport(state.console, state.colorCounts, geometry.colorCount,
                  state.settings.colorFilter);
}

}  // namespace

int64_t GridEstimate(int32_t rowPixels, int32_t height) {
  const int64_t cells = (static_cast<int64_t>(rowPixels) + 1) * (static_cast<int64_t>(height) + 1);
  const double bytes = static_cast<double>(cells * 4);
  // 1 % more, with 1.01 held in single precision.
  return static_cast<int64_t>(std::nearbyint(bytes * static_cast<double>(1.01f)));
}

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
    try {
      if (!bannerShown) {
        bannerShown = true;
        ShowBanner(*state);
        PauseAfterBanner(*state);
      }
      RunAttempt(*state);
      break;
    } catch (const RunError& error) {
      if (RecoverFromError(*state, error.number) == Recovery::endRun) break;
    } catch (const std::bad_alloc&) {
      if (RecoverFromError(*state, ErrorNumber::outOfMemory) == Recovery::endRun) break;
    } catch (const RunEnded&) {
      CloseBothFiles(state->bitmapFile, state->scriptFile);
      break;
    } catch (const InputEnded&) {
      CloseBothFiles(state->bitmapFile, state->scriptFile);
      state->console.Finish();
      platform.WriteDiagnostic("end of input\n");
      return 0;
    }
  }
  state->console.Finish();
  return 0;
}

}  // namespace pixtrace
