#include "cli/conversion.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/attempt_end.h"
#include "bitmap/row_length.h"
#include "cli/conversion_settings.h"
#include "cli/conversion_summary.h"
#include "cli/exit_status.h"
#include "cli/fault_words.h"
#include "cli/layered_conversion.h"
#include "cli/pixel_row_faults.h"
#include "cli/script_resolution.h"
#include "pipeline/bitmap_attempt.h"
#include "pipeline/run_records.h"

namespace pixtrace {

namespace {

constexpr std::string_view kPrefix = "pixtrace: ";

ScriptTarget TargetOf(const CommandLine& line, LineTally& tally) {
  if (line.outputPath == kStandardOutputName)
    return {ScriptTarget::Kind::standardOutput, std::string(), &tally};
  return {ScriptTarget::Kind::replacement, line.outputPath, &tally};
}

std::string ScriptName(const CommandLine& line) {
  return line.outputPath == kStandardOutputName ? "standard output" : line.outputPath;
}

// The dialog's road without its questions: the same checks of the file, the
// same rules for the settings, the same pixel phase.
// The limits of the command line, for cells of the run's size.
ArtworkLimits LimitsOf(const CommandLine& line, const RunRecords& state) {
  const double mmPerUnit = MillimetresPerUnit(state.unitNames.unit);
  return {state.settings.scaleX * mmPerUnit,
          state.settings.scaleY * mmPerUnit,
          line.minFeatureMm,
          line.minGapMm,
          state.settings.shift.x * mmPerUnit,
          state.settings.shift.y * mmPerUnit};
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
// gives, and a picture beyond the grid's bounds goes line by line; no
// progress lines.
ConversionFacts Convert(RunRecords& state, const CommandLine& line, LineTally& tally,
                        std::optional<ArtworkChecks>& checks) {
  // "-" is opened as standard input, held once as every pipe is; the
  // messages name it as given.
  state.bitmapPath = line.bitmapPath == kStandardInputName ? kStandardInputPath : line.bitmapPath;
  const BitmapGeometry& geometry = state.geometry;
  ConversionFacts facts;
  std::optional<ArtworkLimits> limits;
  int32_t layer = 0;
  AttemptSteps steps{[&] { ApplyCommandLineSettings(line, state.settings, state.unitNames); },
                     [&](PixelRun& run) {
                       UseStandardRowLength(state.geometry);
                       facts.value = TakeValue(line.value, run.picture.colorTable());
                       FinishSettings(facts.value, state.settings);
                       state.settings.shift = OriginShift(line.origin, geometry.width,
                                                          geometry.height, state.settings);
                       limits = LimitsOf(line, state);
                       layer = state.settings.layer;
                       checks.emplace(geometry.width, *limits);
                       if (line.strict) {
                         tally.refuseAtClose = [&checks, limits = *limits, layer] {
                           return !ArtworkWarnings({layer, limits, checks->Finish()}).empty();
                         };
                       }
                       run.checks = &*checks;
                     },
                     nullptr};
  const ScriptTarget target = TargetOf(line, tally);
  if (DrawsByLayers(line)) {
    steps.pixelPhase = [&](PixelRun& run) {
      return ConvertByLayers(run,
                             {line, target, tally, *limits, facts.value, state.unitNames.unit,
                              BmpAgain(state.platform, line.bitmapPath)},
                             facts.layers, facts.artwork);
    };
  }
  facts.mode =
      RunBitmapAttempt(state, nullptr, steps, target, line.merge, BeyondGridBounds::lineByLine);
  facts.beyondGridBounds = !WithinGridBounds(geometry.rowPixels, geometry.height);
  if (facts.layers.empty()) facts.artwork = {{layer, *limits, checks->Finish()}};

  facts.bitmapPath = line.bitmapPath;
  facts.scriptName = ScriptName(line);
  facts.width = geometry.width;
  facts.height = geometry.height;
  facts.colorCount = geometry.colorCount;
  facts.scaleX = state.settings.scaleX;
  facts.scaleY = state.settings.scaleY;
  facts.gridUnit = state.unitNames.unit;
  facts.layer = state.settings.layer;
  facts.rectLines = tally.rectLines;
  facts.circleLines = tally.circleLines;
  facts.wireLines = tally.wireLines;
  facts.contour = state.settings.contour;
  facts.shift = state.settings.shift;
  facts.scriptBytes = tally.bytes;
  return facts;
}

// One line: the file at fault (the script where its own open, write or
// close failed) and the reason in plain words.
void ReportFault(Platform& platform, const RunRecords& state, const CommandLine& line,
                 const AttemptEnd& end) {
  const bool script = IsScriptFault(end.fault) || state.scriptFile.failed();
  const std::string file = script ? ScriptName(line) : line.bitmapPath;
  platform.WriteDiagnostic(std::string(kPrefix) + file + ": " +
                           FaultWords(end.number, end.fault, state.geometry) + "\n");
}

// The script was dropped at its close (or, on standard output, is already
// out): a field's "%" overflow mark is not a number the layout editor reads.
void ReportOverflow(Platform& platform, const CommandLine& line) {
  platform.WriteDiagnostic(std::string(kPrefix) + ScriptName(line) +
                           ": the drawing's coordinates are too large for the script's number "
                           "fields: use a smaller --scale or a higher --dpi" +
                           (line.origin ? std::string(", or an --origin nearer 0,0") : "") + "\n");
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
  LineTally tally;
  std::optional<ArtworkChecks> checks;
  auto state = std::make_unique<RunRecords>(platform);
  // Before anything is read or written: the script could not tell the
  // pixels apart.
  if (const std::optional<std::string> why = PixelBelowScriptResolution(line)) {
    platform.WriteDiagnostic(std::string(kPrefix) + ScriptName(line) + ": " + *why + "\n");
    return kExitFailure;
  }
  ConversionFacts facts;
  const std::optional<AttemptEnd> end =
      CatchAttemptEnd([&] { facts = Convert(*state, line, tally, checks); });
  if (end) {
    // Nothing of a conversion asks for input; should anything ever, it
    // fails as an internal error.
    CloseBothFiles(state->bitmapFile, state->scriptFile);
    ReportFault(platform, *state, line, *end);
    return kExitFailure;
  }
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
}

}  // namespace pixtrace
