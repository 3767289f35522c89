#include "cli/conversion.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/message_table.h"
#include "base/run_error.h"
#include "bitmap/bmp_picture.h"
#include "bitmap/header_scan.h"
#include "bitmap/row_length.h"
#include "cli/conversion_settings.h"
#include "cli/conversion_summary.h"
#include "cli/exit_status.h"
#include "cli/pixel_row_faults.h"
#include "cli/script_resolution.h"
#include "model/color_counts.h"
#include "model/mark_grid.h"
#include "model/pixel_masks.h"
#include "model/run_settings.h"
#include "os/screenless_platform.h"
#include "pipeline/pixel_phase.h"
#include "text/terminal_charset.h"

namespace pixtrace {

namespace {

constexpr std::string_view kPrefix = "pixtrace: ";

ScriptTarget TargetOf(const CommandLine& line, LineTally& tally) {
  if (line.outputPath == kStandardOutputName)
    return {ScriptTarget::Kind::standardOutput, std::string(), &tally};
  return {ScriptTarget::Kind::replacement, line.outputPath, &tally};
}

// The records of one conversion: what the header scan fills and the pixel
// phase reads and writes.
struct ConversionRun {
  explicit ConversionRun(Platform& platformIn)
      : platform(platformIn), console(platformIn), bitmapFile(platformIn), scriptFile(platformIn) {}

  Platform& platform;
  Console console;
  BitmapFile bitmapFile;
  ScriptFile scriptFile;
  std::string bitmapPath;
  BitmapGeometry geometry;
  RunSettings settings;
  UnitNames unitNames;
  PixelMasks masks;
  ColorCounts colorCounts;
  MarkGrid markGrid;

  // No progress lines: the command's summary says what it did.
  PixelRun PixelRunOf(PictureSource& picture) {
    return {platform, nullptr,   picture, bitmapFile,  scriptFile,
            settings, unitNames, masks,   colorCounts, markGrid};
  }
};

std::string ScriptName(const CommandLine& line) {
  return line.outputPath == kStandardOutputName ? "standard output" : line.outputPath;
}

// The dialog's road without its questions: the same checks of the file, the
// same rules for the settings, the same pixel phase.
// The limits of the command line, for cells of the run's size.
ArtworkLimits LimitsOf(const CommandLine& line, const ConversionRun& state) {
  const double mmPerUnit = MillimetresPerUnit(state.unitNames.gridUnit());
  return {state.settings.scaleX * mmPerUnit, state.settings.scaleY * mmPerUnit, line.minFeatureMm,
          line.minGapMm};
}

std::vector<std::string> WarningsOf(const ConversionFacts& facts) {
  std::vector<std::string> warnings;
  for (const LayerArtwork& layer : facts.artwork)
    for (std::string& warning : ArtworkWarnings(layer)) warnings.push_back(std::move(warning));
  return warnings;
}

// `tally` counts what reaches the script and `checks` measures the
// artwork; both outlive the script file. With --strict a script whose
// artwork falls below a limit is dropped at its close.
// The rows are read at their standard length, not the one the file size
// gives, and a picture beyond the grid's bounds goes line by line.
// `pixelStart` gets the bytes read up to the first pixel byte.
ConversionFacts Convert(ConversionRun& state, const CommandLine& line, LineTally& tally,
                        std::optional<ArtworkChecks>& checks, int64_t& pixelStart) {
  state.bitmapPath = line.bitmapPath;
  state.bitmapFile.Probe(state.bitmapPath);
  state.bitmapFile.Open(state.bitmapPath);
  ScanHeaderFields(state.bitmapFile, state.console, state.bitmapPath, state.geometry);
  ApplyCommandLineSettings(line, state.settings, state.unitNames);
  SkipToPixelData(state.bitmapFile, state.console, state.bitmapPath, state.geometry, state.masks);
  UseStandardRowLength(state.geometry);
  pixelStart = state.bitmapFile.bytesRead();
  const BitmapGeometry& geometry = state.geometry;
  BmpPicture picture(state.bitmapFile, geometry);
  ConversionFacts facts;
  facts.value = TakeValue(line.value, picture.colorTable());
  FinishSettings(facts.value, state.settings);
  const ArtworkLimits limits = LimitsOf(line, state);
  checks.emplace(geometry.width, limits);
  const int32_t layer = state.settings.layer;
  if (line.strict) {
    tally.refuseAtClose = [&checks, limits, layer] {
      return !ArtworkWarnings({layer, limits, checks->Finish()}).empty();
    };
  }
  PixelRun run = state.PixelRunOf(picture);
  run.checks = &*checks;
  facts.mode = RunPixelPhase(run, TargetOf(line, tally), line.merge, BeyondGridBounds::lineByLine);
  facts.beyondGridBounds = !WithinGridBounds(geometry.rowPixels, geometry.height);
  facts.artwork = {{layer, limits, checks->Finish()}};

  facts.bitmapPath = line.bitmapPath;
  facts.scriptName = ScriptName(line);
  facts.width = geometry.width;
  facts.height = geometry.height;
  facts.colorCount = geometry.colorCount;
  facts.scaleX = state.settings.scaleX;
  facts.scaleY = state.settings.scaleY;
  facts.gridUnit = state.unitNames.gridUnit();
  facts.layer = state.settings.layer;
  facts.rectLines = tally.rectLines;
  facts.circleLines = tally.circleLines;
  facts.wireLines = tally.wireLines;
  facts.contour = state.settings.contour;
  facts.scriptBytes = tally.bytes;
  return facts;
}

// A text of the program's own (code page 850) in the locale's character
// set; the path inside it stays as the user gave it.
std::string ForLocale(std::string_view text, const std::string& path,
                      const TerminalCharset& charset) {
  std::string out;
  for (;;) {
    const std::size_t at = path.empty() ? std::string_view::npos : text.find(path);
    for (const char c : text.substr(0, at)) charset.Append(out, static_cast<unsigned char>(c));
    if (at == std::string_view::npos) return out;
    out += path;
    text.remove_prefix(at + path.size());
  }
}

// The file at fault and the message of `number`, on one line.
void ReportError(Platform& platform, const ConversionRun& state, const CommandLine& line,
                 ErrorNumber number) {
  const std::string file = state.scriptFile.failed() ? ScriptName(line) : line.bitmapPath;
  const TerminalCharset charset(platform.LocaleCharset());
  platform.WriteDiagnostic(std::string(kPrefix) + file + ": " +
                           ForLocale(MessageText(number), std::string(), charset) + "\n");
}

// The header scan's own message, as the dialog would have shown it, one
// line of standard error for each line of it.
void ReportRejection(Platform& platform, const std::string& screen, const CommandLine& line) {
  const TerminalCharset charset(platform.LocaleCharset());
  std::string_view rest = screen;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view shown = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (shown.empty()) continue;
    std::string text = std::string(kPrefix);
    if (shown.find(line.bitmapPath) == std::string_view::npos) text += line.bitmapPath + ": ";
    platform.WriteDiagnostic(text + ForLocale(shown, line.bitmapPath, charset) + "\n");
  }
}

// The script was dropped at its close (or, on standard output, is already
// out): a field's "%" overflow mark is not a number the layout editor reads.
void ReportOverflow(Platform& platform, const CommandLine& line) {
  platform.WriteDiagnostic(std::string(kPrefix) + ScriptName(line) +
                           ": the drawing's coordinates are too large for the script's number "
                           "fields: use a smaller --scale or a higher --dpi\n");
}

void ReportWarnings(Platform& platform, const CommandLine& line,
                    const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings)
    platform.WriteDiagnostic(std::string(kPrefix) + line.bitmapPath + ": warning: " + warning +
                             "\n");
}

// --strict: the warnings failed the conversion, and the script was dropped.
void ReportStrictFailure(Platform& platform, const CommandLine& line) {
  platform.WriteDiagnostic(
      std::string(kPrefix) + ScriptName(line) +
      ": not written: the artwork is below the limits and --strict is given\n");
}

// A file of uncompressed rows that ended inside them, by the row.
bool EndedInsideTheRows(const ConversionRun& state, int64_t pixelStart, ErrorNumber number) {
  return number == ErrorNumber::illegalFunctionCall && pixelStart >= 0 &&
         state.bitmapFile.atEnd() && state.geometry.compression == 0;
}

void ReportFileEndsInsideRow(Platform& platform, const ConversionRun& state,
                             const CommandLine& line, int64_t pixelStart) {
  const BitmapGeometry& geometry = state.geometry;
  const int64_t row = RowWhereTheFileEnds(state.bitmapFile.bytesRead() - pixelStart,
                                          geometry.bytesPerRow, geometry.height);
  platform.WriteDiagnostic(std::string(kPrefix) + line.bitmapPath + ": " +
                           FileEndsInsideRowText(row, geometry.height) + "\n");
}

void ReportSuccess(Platform& platform, const CommandLine& line, const ConversionFacts& facts) {
  if (!line.quiet) {
    // With the script on standard output the summary must not mix into it.
    const std::string summary = line.oneLineSummary ? SummaryLine(facts) : SummaryText(facts);
    if (line.outputPath == kStandardOutputName) {
      platform.WriteDiagnostic(summary);
    } else {
      platform.WriteOutput(summary);
    }
  }
  ReportWarnings(platform, line, WarningsOf(facts));
  if (facts.beyondGridBounds && facts.mode == MemoryMode::lineByLine) {
    platform.WriteDiagnostic(std::string(kPrefix) + line.bitmapPath + ": " +
                             NoContourBeyondGridText(facts.width, facts.height) + "\n");
  }
  if (line.quiet) return;
  for (const std::string& hint : Hints(facts))
    platform.WriteDiagnostic(std::string(kPrefix) + line.bitmapPath + ": hint: " + hint + "\n");
}

}  // namespace

int RunConversion(Platform& platform, const CommandLine& line) {
  ScreenlessPlatform screenless(platform);
  LineTally tally;
  std::optional<ArtworkChecks> checks;
  auto state = std::make_unique<ConversionRun>(screenless);
  int64_t pixelStart = -1;
  // Before anything is read or written: the script could not tell the
  // pixels apart.
  if (const std::optional<std::string> why = PixelBelowScriptResolution(line)) {
    platform.WriteDiagnostic(std::string(kPrefix) + ScriptName(line) + ": " + *why + "\n");
    return kExitFailure;
  }
  try {
    const ConversionFacts facts = Convert(*state, line, tally, checks, pixelStart);
    if (tally.overflowedField) {
      ReportOverflow(platform, line);
      return kExitFailure;
    }
    if (line.strict && !WarningsOf(facts).empty()) {
      ReportWarnings(platform, line, WarningsOf(facts));
      ReportStrictFailure(platform, line);
      return kExitFailure;
    }
    ReportSuccess(platform, line, facts);
    return kExitSuccess;
  } catch (const RunError& error) {
    CloseBothFiles(state->bitmapFile, state->scriptFile);
    if (EndedInsideTheRows(*state, pixelStart, error.number)) {
      ReportFileEndsInsideRow(platform, *state, line, pixelStart);
    } else {
      ReportError(platform, *state, line, error.number);
    }
  } catch (const std::bad_alloc&) {
    CloseBothFiles(state->bitmapFile, state->scriptFile);
    ReportError(platform, *state, line, ErrorNumber::outOfMemory);
  } catch (const RunEnded&) {
    CloseBothFiles(state->bitmapFile, state->scriptFile);
    state->console.Flush();
    ReportRejection(platform, screenless.screen, line);
  } catch (const InputEnded&) {
    // Nothing of a conversion asks; should anything ever, it fails here.
    CloseBothFiles(state->bitmapFile, state->scriptFile);
    ReportError(platform, *state, line, ErrorNumber::internalError);
  }
  return kExitFailure;
}

}  // namespace pixtrace
