#include "cli/conversion.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/attempt_end.h"
#include "bitmap/row_length.h"
#include "cli/conversion_settings.h"
#include "cli/conversion_summary.h"
#include "cli/drawn_cells.h"
#include "cli/exit_status.h"
#include "cli/fault_words.h"
#include "cli/layered_conversion.h"
#include "cli/picture_road.h"
#include "cli/pixel_row_faults.h"
#include "cli/script_resolution.h"
#include "picture/open_picture.h"
#include "picture/picture_fault.h"
#include "picture/remapped_picture.h"
#include "picture/rule_set_rows.h"
#include "picture/twin_rows.h"
#include "pipeline/bitmap_attempt.h"
#include "pipeline/run_records.h"
#include "text/text_conversions.h"

namespace pixtrace {

namespace {

constexpr std::string_view kPrefix = "pixtrace: ";

ScriptTarget TargetOf(const CommandLine& line, LineTally& tally, ScriptEcho* echo) {
  if (line.outputPath == kStandardOutputName)
    return {ScriptTarget::Kind::standardOutput, std::string(), &tally, echo};
  return {ScriptTarget::Kind::replacement, line.outputPath, &tally, echo};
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

// What the rows drew, where they were counted (a picture drawn by a
// selection).
using DrawnOf = std::function<std::optional<DrawnTally>()>;

// The artwork checks and what keeps the old script at its close: --strict
// with artwork below its limits, and a selection that drew nothing.
void PrepareChecks(const RunRecords& state, const CommandLine& line, LineTally& tally,
                   std::optional<ArtworkChecks>& checks, std::optional<ArtworkLimits>& limits,
                   const DrawnOf& drawnOf, PixelRun& run) {
  limits = LimitsOf(line, state);
  const int32_t layer = state.settings.layer;
  checks.emplace(state.geometry.width, *limits);
  const bool strict = line.strict;
  tally.refuseAtClose = [&checks, limits = *limits, layer, strict, drawnOf] {
    if (const std::optional<DrawnTally> drawn = drawnOf(); drawn && drawn->drawn == 0) return true;
    return strict && !ArtworkWarnings({layer, limits, checks->Finish()}).empty();
  };
  run.checks = &*checks;
}

// The facts every summary has, once the pixel phase is done.
void FillFacts(const RunRecords& state, const CommandLine& line, const LineTally& tally,
               std::optional<ArtworkChecks>& checks, const ArtworkLimits& limits,
               ConversionFacts& facts) {
  const BitmapGeometry& geometry = state.geometry;
  facts.beyondGridBounds = !WithinGridBounds(geometry.rowPixels, geometry.height);
  if (facts.layers.empty()) facts.artwork = {{state.settings.layer, limits, checks->Finish()}};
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
}

// A picture of another format, or a BMP the header scan does not take (16,
// 24, 32 bits, top-down): the pixel phase on the stored rows of its 1-bit
// twin with value 1, the script of that BMP. The file stays open for the
// script's check that it is not the picture.
MemoryMode ConvertPicture(RunRecords& state, const CommandLine& line, LineTally& tally,
                          std::optional<ArtworkChecks>& checks,
                          std::optional<ArtworkLimits>& limits, PictureFormat format,
                          std::optional<TwinRows>& twin, std::optional<DrawRule>& rule,
                          ConversionFacts& facts, ScriptEcho* echo) {
  if (format == PictureFormat::svg && line.scaleX)
    throw PictureFault(
        "an SVG is drawn at its own size: give --dpi, --width or --height, not --scale", true);
  twin.emplace(PictureOpenerOf(state.platform, state.bitmapPath, format, RenderSizeOf(line)),
               BandBytes(state.platform));
  const PictureFacts& picture = twin->facts();
  rule = RuleOf(line.selection, picture.palette, [&twin] { return twin->CountBrightness(); });
  twin->SetRule(*rule);
  state.geometry = twin->geometry();
  SelectSlotLists(state.masks, state.geometry);
  ApplyPictureSettings(line, picture, state.settings, state.unitNames);
  facts.value.index = 1;
  FinishSettings(facts.value, state.settings);
  state.settings.shift =
      OriginShift(line.origin, state.geometry.width, state.geometry.height, state.settings);
  facts.format = picture.format + ", " + picture.kind;
  facts.selection = SelectionText(line.selection, *rule);
  facts.resolutionNote = ResolutionNote(line, picture);
  PixelRun run = state.PixelRunOf(*twin, nullptr);
  // The --draw selections each draw what they take; no one tally says
  // the run drew nothing.
  const bool byDraws = !line.draws.empty();
  PrepareChecks(
      state, line, tally, checks, limits,
      [&twin, byDraws]() -> std::optional<DrawnTally> {
        if (byDraws) return std::nullopt;
        return twin->tally();
      },
      run);
  const ScriptTarget target = TargetOf(line, tally, echo);
  if (DrawsByLayers(line)) {
    const PictureOpener opener =
        PictureOpenerOf(state.platform, state.bitmapPath, format, RenderSizeOf(line));
    const std::size_t band = BandBytes(state.platform);
    if (byDraws) {
      // One pass draws every selection: bit i of a value is choice i's.
      std::vector<LayerChoice> choices = ChoicesOfPicture(
          line, *rule, picture.palette, [&twin] { return twin->CountBrightness(); });
      std::vector<DrawRule> rules;
      for (const LayerChoice& choice : choices) rules.push_back(choice.rule);
      RuleSetRows sets(opener, band, rules);
      SelectSlotLists(state.masks, sets.geometry());
      PixelRun setsRun = state.PixelRunOf(sets, nullptr);
      setsRun.checks = run.checks;
      const PictureAgain again = [opener, band, rules]() -> std::unique_ptr<PictureSource> {
        return std::make_unique<RuleSetRows>(opener, band, rules);
      };
      return ConvertByLayers(setsRun,
                             {line, target, tally, *limits, facts.value, state.unitNames.unit,
                              again, nullptr, std::move(choices)},
                             facts.layers, facts.artwork);
    }
    // Each pass over the picture is a twin of its own, drawn by the same
    // rule; the layers draw its value 1.
    const DrawRule drawRule = *rule;
    const PictureAgain again = [opener, band, drawRule]() -> std::unique_ptr<PictureSource> {
      auto pass = std::make_unique<TwinRows>(opener, band);
      pass->SetRule(drawRule);
      return pass;
    };
    return ConvertByLayers(run,
                           {line,
                            target,
                            tally,
                            *limits,
                            facts.value,
                            state.unitNames.unit,
                            again,
                            nullptr,
                            {},
                            facts.selection},
                           facts.layers, facts.artwork);
  }
  return RunPixelPhase(run, target, line.merge, BeyondGridBounds::lineByLine);
}

// Another pass over a bitmap, remapped as its first where a rule remapped
// it.
PictureAgain AgainOf(PictureAgain bitmap, const std::optional<DrawRule>& rule) {
  if (!rule) return bitmap;
  return [bitmap, drawRule = *rule]() { return RemappedOwning(bitmap(), drawRule); };
}

// `tally` counts what reaches the script and `checks` measures the
// artwork; both outlive the script file. With --strict a script whose
// artwork falls below a limit is dropped at its close.
// The rows are read at their standard length, not the one the file size
// gives, and a picture beyond the grid's bounds goes line by line; no
// progress lines. A bitmap of 1, 4 or 8 bits goes the dialog's road, by
// --value as the dialog draws it, by any other selection with the values it
// draws remapped to 1; every other picture is drawn as its 1-bit twin.
ConversionFacts Convert(RunRecords& state, const CommandLine& line, LineTally& tally,
                        std::optional<ArtworkChecks>& checks, ScriptEcho* echo) {
  // "-" is opened as standard input, held once as every pipe is; the
  // messages name it as given.
  state.bitmapPath = line.bitmapPath == kStandardInputName ? kStandardInputPath : line.bitmapPath;
  const BitmapGeometry& geometry = state.geometry;
  ConversionFacts facts;
  std::optional<ArtworkLimits> limits;
  std::optional<TwinRows> twin;
  std::optional<RemappedPicture> remapped;
  std::optional<DrawRule> rule;
  std::span<const unsigned char> first;
  // By --value, or by --draw, whose selections take their values from the
  // colour table themselves: the bitmap's own values.
  const bool byValue = (line.selection.kind == Selection::Kind::value && !line.selection.invert) ||
                       !line.draws.empty();
  AttemptSteps steps;
  steps.otherPicture = [&](BitmapFile& bitmap) -> std::optional<MemoryMode> {
    first = bitmap.PeekLeadingBytes();
    const PictureFormat format = FormatOfPicture(first);
    if (format == PictureFormat::bmp && TakesTheBitmapRoad(first)) return std::nullopt;
    return ConvertPicture(state, line, tally, checks, limits, format, twin, rule, facts, echo);
  };
  steps.settle = [&] {
    ApplyPictureSettings(line, FactsOfBitmap(first, geometry), state.settings, state.unitNames);
  };
  steps.readInstead = [&](PictureSource& bitmap) -> PictureSource& {
    std::vector<uint32_t> palette = bitmap.colorTable().colors;
    if (byValue) {
      // An index beyond the colour table is refused as on the other roads.
      if (line.draws.empty() && !palette.empty())
        RuleOf(line.selection, palette, [] { return Histogram{}; });
      return bitmap;
    }
    // The values the selection draws become 1, all others 0.
    if (palette.empty()) palette.push_back(0);
    rule = RuleOf(line.selection, palette, [&state] {
      return TwinRows(PictureOpenerOf(state.platform, state.bitmapPath, PictureFormat::bmp, {}),
                      BandBytes(state.platform))
          .CountBrightness();
    });
    facts.selection = SelectionText(line.selection, *rule);
    return remapped.emplace(bitmap, *rule);
  };
  steps.pictureReady = [&](PixelRun& run) {
    UseStandardRowLength(state.geometry);
    if (byValue) {
      facts.value = TakeValue(line.value, run.picture.colorTable());
    } else {
      facts.value.index = 1;
    }
    FinishSettings(facts.value, state.settings);
    state.settings.shift =
        OriginShift(line.origin, geometry.width, geometry.height, state.settings);
    DrawnOf drawnOf = [] { return std::optional<DrawnTally>(); };
    if (remapped)
      drawnOf = [&remapped]() -> std::optional<DrawnTally> { return remapped->Tally(); };
    PrepareChecks(state, line, tally, checks, limits, drawnOf, run);
    if (byValue && !DrawsByLayers(line)) {
      // A value that no pixel has draws nothing: the old script stays, as
      // for a selection that draws nothing. The rows are not counted here,
      // so the rectangles tell.
      std::function<bool()> checksRefuse = std::move(tally.refuseAtClose);
      tally.refuseAtClose = [&tally, checksRefuse] {
        return tally.rectLines == 0 || (checksRefuse && checksRefuse());
      };
    }
  };
  const ScriptTarget target = TargetOf(line, tally, echo);
  if (DrawsByLayers(line)) {
    steps.pixelPhase = [&](PixelRun& run) {
      return ConvertByLayers(run,
                             {line,
                              target,
                              tally,
                              *limits,
                              facts.value,
                              state.unitNames.unit,
                              AgainOf(BmpAgain(state.platform, state.bitmapPath), rule),
                              [&state] {
                                return TwinRows(PictureOpenerOf(state.platform, state.bitmapPath,
                                                                PictureFormat::bmp, {}),
                                                BandBytes(state.platform))
                                    .CountBrightness();
                              },
                              {},
                              facts.selection},
                             facts.layers, facts.artwork);
    };
  }
  facts.mode =
      RunBitmapAttempt(state, nullptr, steps, target, line.merge, BeyondGridBounds::lineByLine);
  tally.refuseAtClose = nullptr;  // the script is closed; what it read goes now
  FillFacts(state, line, tally, checks, *limits, facts);
  std::optional<DrawnTally> drawn;
  if (twin && line.draws.empty()) drawn = twin->tally();
  if (remapped) drawn = remapped->Tally();
  if (byValue && !DrawsByLayers(line) && tally.rectLines == 0)
    facts.nothingDrawn = "no pixel has the value $" + HexText(facts.value.index) + " (" +
                         std::to_string(facts.value.index) + "): the script would draw nothing";
  if (drawn) {
    facts.drawn = drawn->drawn;
    facts.pixels = drawn->pixels;
    if (drawn->drawn == 0) facts.nothingDrawn = NothingDrawnText(line.selection, *rule, *drawn);
  }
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

int RunConversion(Platform& platform, const CommandLine& line, DrawnScript* drawn, GridRoad road) {
  LineTally tally;
  std::optional<ArtworkChecks> checks;
  auto state = std::make_unique<RunRecords>(platform);
  state->gridRoad = road;
  if (drawn != nullptr)
    drawn->GridFrom([&state] { return CellGridOf(state->geometry, state->settings); });
  state->colorCounts.shown = false;  // the summary never shows them
  // Before anything is read or written: the script could not tell the
  // pixels apart.
  if (const std::optional<std::string> why = PixelBelowScriptResolution(line)) {
    platform.WriteDiagnostic(std::string(kPrefix) + ScriptName(line) + ": " + *why + "\n");
    return kExitFailure;
  }
  ConversionFacts facts;
  std::optional<AttemptEnd> end;
  try {
    end = CatchAttemptEnd([&] { facts = Convert(*state, line, tally, checks, drawn); });
  } catch (const PictureFault& fault) {
    CloseBothFiles(state->bitmapFile, state->scriptFile);
    platform.WriteDiagnostic(std::string(kPrefix) + line.bitmapPath + ": " + fault.what() + "\n");
    return fault.usage() ? kExitUsage : kExitFailure;
  }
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
  if (!facts.nothingDrawn.empty()) {
    platform.WriteDiagnostic(std::string(kPrefix) + line.bitmapPath + ": " + facts.nothingDrawn +
                             "\n");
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
