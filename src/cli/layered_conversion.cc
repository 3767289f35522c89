/*
 * Draws one picture on several layers in a single run. ConvertByLayers picks a rule and its
 * wording for each layer, turns them into plans, has RunLayeredPhase draw them all, and then
 * copies the counts into the summary's facts. Its lists run in parallel: the same position means
 * the same layer in each, in the order of DrawnLayers. ChoicesOfPicture works out the rules in
 * advance, the run's own first and then one for each --draw, and that order gives each rule its
 * bit. BmpAgain supplies a way to read the file afresh.
 */
#include "cli/layered_conversion.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/run_error.h"
#include "bitmap/bmp_picture.h"
#include "bitmap/header_scan.h"
#include "bitmap/row_length.h"
#include "cli/conversion_summary.h"
#include "cli/layer_options.h"
#include "cli/picture_road.h"
#include "model/pixel_masks.h"
#include "model/standard_layers.h"
#include "picture/rule_set_rows.h"
#include "text/text_conversions.h"

namespace pixtrace {

namespace {

// The BMP file of its own, at its first pixel byte.
class BmpOnceMore final : public PictureSource {
 public:
  // The order matters: the scan fills the geometry, the skip moves the file to the pixels, and the
  // row length is settled before BmpPicture is built from both. Either the constructor throws or
  // picture_ is filled, so the accessors need not test it.
  BmpOnceMore(Platform& platform, const std::string& path) : file_(platform) {
    file_.Open(path);
    // The file was read to its pixels once: a refusal now means it changed.
    if (std::optional<Fault> refusal = ScanHeaderFields(file_, geometry_))
      throw RunRefused{*refusal};
    if (std::optional<Fault> refusal = SkipToPixelData(file_, geometry_, masks_))
      throw RunRefused{*refusal};
    UseStandardRowLength(geometry_);
    picture_.emplace(file_, geometry_);
  }
  const BitmapGeometry& geometry() const override { return geometry_; }
  const ColorTable& colorTable() const override { return picture_->colorTable(); }
  std::span<const unsigned char> ReadRowBytes(std::size_t most) override {
    return picture_->ReadRowBytes(most);
  }

 private:
  BitmapFile file_;
  BitmapGeometry geometry_;
  PixelMasks masks_;
  // Optional because it can only be built after the header has been scanned. Being declared last,
  // it is destroyed before the file and the geometry it was built from.
  std::optional<BmpPicture> picture_;
};

std::string ValueText(int32_t index) {
  return "value $" + HexText(index) + " (" + std::to_string(index) + ")";
}

DrawRule IndexRule(int32_t index) {
  DrawRule rule;
  rule.by = DrawRule::By::index;
  rule.index = index;
  // An index outside the table sets no flag instead of writing past its end; the rule still
  // carries the index.
  if (index >= 0 && index < static_cast<int32_t>(rule.drawn.size()))
    rule.drawn[static_cast<std::size_t>(index)] = 1;
  return rule;
}

// The colours of the picture's pixel values; a picture without a colour
// table is taken as the grey levels of its depth.
std::vector<uint32_t> PaletteOf(const PictureSource& picture) {
  if (!picture.colorTable().colors.empty()) return picture.colorTable().colors;
  // The clamp keeps the shift in range and the table at 256 entries or fewer, whatever depth the
  // geometry gives.
  const int32_t bits = std::clamp(picture.geometry().bitsPerPixel, 1, 8);
  // This is the highest pixel value, not the number of levels, hence the <= in the loop. At 4 bits
  // it is 15, so value 1 becomes grey 17 (0x111111) and value 15 becomes 255.
  const uint32_t levels = (1u << bits) - 1;
  std::vector<uint32_t> greys;
  for (uint32_t v = 0; v <= levels; ++v) {
    const uint32_t y = v * 255 / levels;
    greys.push_back(y << 16 | y << 8 | y);
  }
  return greys;
}

using Chosen = LayerChoice;

// The run's threshold (--threshold, 50 % when the run draws by --value),
// never inverted: dark is below it, light the rest.
Selection ThresholdOf(const Selection& run, bool light) {
  // A run that draws by value has no threshold to borrow, so Selection::Dark() stands in. The
  // run's own invert flag is overwritten either way.
  Selection threshold = run.kind == Selection::Kind::value ? Selection::Dark() : run;
  threshold.invert = light;
  return threshold;
}

// The rule of a --draw's selection; a value the picture cannot have is a
// usage error in --draw's words.
DrawRule DrawRuleOf(const Selection& chosen, std::span<const uint32_t> palette,
                    const std::function<Histogram()>& histogram) {
  // The histogram is asked for only by an automatic threshold, as getting it may be costly; other
  // kinds pass an empty one.
  const ResolvedSelection resolved = ResolveSelection(
      chosen, palette, chosen.kind == Selection::Kind::automatic ? histogram() : Histogram{});
  if (resolved.refusal.empty()) return resolved.rule;
  const std::string_view option = "--value ";
  std::string refusal = resolved.refusal;
  // Only a refusal that begins with "--value " is reworded, and the rest of its text is kept.
  if (refusal.rfind(option, 0) == 0) refusal = "--draw " + refusal.substr(option.size());
  throw PictureFault(refusal, true);
}

Selection ValueSelection(const ValueChoice& value) {
  Selection chosen;
  chosen.kind = Selection::Kind::value;
  chosen.value = value;
  return chosen;
}

Chosen ChosenBy(const DrawSelection& selection, const PictureSource& picture,
                const LayeredConversion& conversion, std::optional<Histogram>& histogram) {
  if (selection.kind == DrawSelection::Kind::value) {
    // An index beyond the colour table is refused as --value refuses it.
    const std::vector<uint32_t>& table = picture.colorTable().colors;
    // Called only for the exception it throws on an index the table lacks; the rule it returns is
    // dropped. A value selection never asks for the histogram, so the empty one will do. A picture
    // without a colour table skips this test.
    if (selection.value.kind == ValueChoice::Kind::index && !table.empty())
      DrawRuleOf(ValueSelection(selection.value), table, [] { return Histogram{}; });
    const ValueTaken taken = TakeValue(selection.value, picture.colorTable());
    std::string text = ValueText(taken.index);
    if (selection.value.kind == ValueChoice::Kind::nearest) text += " for " + selection.text;
    return {IndexRule(taken.index), text};
  }
  const bool light = selection.kind == DrawSelection::Kind::light;
  const Selection chosen = ThresholdOf(conversion.line.selection, light);
  const DrawRule rule = RuleOf(chosen, PaletteOf(picture), [&] {
    // Fetched at the first request and kept in the caller's optional, so later layers and --draw
    // options of the same run reuse it.
    if (!histogram) histogram = conversion.histogram ? conversion.histogram() : Histogram{};
    return *histogram;
  });
  return {rule, (light ? "light: " : "dark: ") + SelectionText(chosen, rule)};
}

// The layers of --layer: the run's own selection. By --value the value
// the run took; where the picture was remapped or drawn by rule sets, the
// value that stands for it; else the selection over the picture's colours.
Chosen OwnChoice(const PictureSource& picture, const LayeredConversion& conversion,
                 std::optional<Histogram>& histogram) {
  // The order of these tests counts. Once choices exist, the run's own rule is bit 0; once the
  // picture was reduced to a run selection, value 1 stands for the chosen pixels. In both cases
  // the command line's selection no longer fits the pixel values.
  if (!conversion.choices.empty()) return {IndexRuleOfBit(0), conversion.choices[0].text};
  if (!conversion.runSelection.empty()) return {IndexRule(1), conversion.runSelection};
  const Selection& selection = conversion.line.selection;
  // An inverted value is no single index, so it goes on to RuleOf below.
  if (selection.kind == Selection::Kind::value && !selection.invert)
    return {IndexRule(conversion.value.index), ValueText(conversion.value.index)};
  const DrawRule rule = RuleOf(selection, PaletteOf(picture), [&] {
    if (!histogram) histogram = conversion.histogram ? conversion.histogram() : Histogram{};
    return *histogram;
  });
  return {rule, SelectionText(selection, rule)};
}

}  // namespace

std::vector<LayerChoice> ChoicesOfPicture(const CommandLine& line, const DrawRule& run,
                                          std::span<const uint32_t> palette,
                                          const std::function<Histogram()>& histogram) {
  // Entry 0 is the run's own rule, even if only --draw names layers, so the --draw at position d
  // is always entry d + 1.
  std::vector<LayerChoice> choices{{run, SelectionText(line.selection, run)}};
  for (const DrawRequest& draw : line.draws) {
    Selection chosen;
    std::string prefix;
    if (draw.selection.kind == DrawSelection::Kind::value) {
      chosen = ValueSelection(draw.selection.value);
    } else {
      const bool light = draw.selection.kind == DrawSelection::Kind::light;
      chosen = ThresholdOf(line.selection, light);
      prefix = light ? "light: " : "dark: ";
    }
    const DrawRule rule = DrawRuleOf(chosen, palette, histogram);
    choices.push_back({rule, prefix + SelectionText(chosen, rule)});
  }
  // The run's own rule takes one of the kMostRules places, which is why the message allows one
  // --draw fewer.
  if (choices.size() > RuleSetRows::kMostRules)
    throw PictureFault("a picture without a colour table is drawn by at most " +
                           std::to_string(RuleSetRows::kMostRules - 1) + " --draw selections",
                       false);
  return choices;
}

bool DrawsByLayers(const CommandLine& line) {
  // A single bottom layer counts too, because it has to be mirrored. DrawnLayers never returns an
  // empty list, so front() is valid.
  return line.layers.size() > 1 || !line.draws.empty() || !line.grows.empty() ||
         (line.mirror && IsBottomLayer(DrawnLayers(line).front()));
}

PictureAgain BmpAgain(Platform& platform, const std::string& path) {
  // The path is copied but the platform is held by reference, so the platform must outlive the
  // returned function. Each call opens and scans the file anew.
  return [&platform, path]() -> std::unique_ptr<PictureSource> {
    return std::make_unique<BmpOnceMore>(platform, path);
  };
}

// layers and artwork are results, and whatever they held is replaced. The facts are written before
// the drawing and their counts after it, so an exception in between leaves layers without counts.
MemoryMode ConvertByLayers(PixelRun& run, const LayeredConversion& conversion,
                           std::vector<LayerFacts>& layers, std::vector<LayerArtwork>& artwork) {
  const CommandLine& line = conversion.line;
  // The layers of --layer take the run's value; those of each --draw its
  // selection.
  std::vector<Chosen> chosen;
  std::optional<Histogram> histogram;
  // Must agree with DrawnLayers on how many layers come before those of --draw. Without any option
  // that is 1, the default layer; with --draw alone it is 0; with --layer 21,22 it is 2.
  const std::size_t ownLayers =
      line.draws.empty() ? std::max<std::size_t>(1, line.layers.size()) : line.layers.size();
  // Skipped when no layer uses the run's own selection, which also saves asking for a histogram it
  // might need.
  if (ownLayers > 0) chosen.assign(ownLayers, OwnChoice(run.picture, conversion, histogram));
  for (std::size_t d = 0; d < line.draws.size(); ++d) {
    const DrawRequest& draw = line.draws[d];
    Chosen by;
    // Without prepared choices the selection is resolved against the picture; with them it becomes
    // a bit. The second --draw (d = 1) takes bit 2 and entry 2, as 0 is the run's own.
    if (conversion.choices.empty()) {
      by = ChosenBy(draw.selection, run.picture, conversion, histogram);
    } else {
      by = {IndexRuleOfBit(d + 1), conversion.choices[d + 1].text};
    }
    // One copy for each layer of the --draw, to keep the positions in step with drawn.
    chosen.insert(chosen.end(), draw.layers.size(), by);
  }
  const std::vector<int16_t> drawn = DrawnLayers(line);
  const double mmPerUnit = MillimetresPerUnit(conversion.gridUnit);

  std::vector<LayerPlan> plans(drawn.size());
  layers.assign(drawn.size(), LayerFacts());
  for (std::size_t p = 0; p < drawn.size(); ++p) {
    LayerPlan& plan = plans[p];
    LayerFacts& facts = layers[p];
    plan.layer = drawn[p];
    plan.rule = chosen[p].rule;
    plan.mirrored = line.mirror && IsBottomLayer(plan.layer);
    facts.layer = plan.layer;
    facts.selection = chosen[p].text;
    facts.mirrored = plan.mirrored;
    for (const GrowRequest& grow : line.grows) {
      if (grow.layer != plan.layer) continue;
      // The plan measures in grid units: 0.05 mm on a grid in mil (0.0254 mm) becomes about 1.97.
      plan.spread = grow.millimetres / mmPerUnit;
      facts.spread = grow.amount;
      facts.spreadMm = grow.millimetres;
    }
    const int stop = StopLayerOfSilk(plan.layer);
    const auto found = std::find(drawn.begin(), drawn.end(), stop);
    if (!line.keepSilk && stop != 0 && found != drawn.end()) {
      // The plan wants the stop layer's position in the list, the facts its number. With layers 29
      // and 21 drawn in that order and 29 the stop layer of 21, the plan gets 0 and the facts get
      // 29.
      plan.clippedBy = static_cast<int>(found - drawn.begin());
      facts.clippedBy = stop;
    }
  }

  std::vector<ArtworkChecks> checks;
  checks.reserve(plans.size());
  for (std::size_t p = 0; p < plans.size(); ++p)
    checks.emplace_back(run.geometry().width, conversion.limits);
  std::vector<ArtworkChecks*> checked;
  // The pointers are taken only once checks has its final size; adding to the vector afterwards
  // could move its elements and leave them dangling.
  for (ArtworkChecks& check : checks) checked.push_back(&check);
  const ArtworkLimits limits = conversion.limits;
  if (line.strict) {
    // Under strict a single warning on any layer is enough to refuse. The function refers to the
    // local checks and plans, and calls Finish, which is called again after the run, so Finish has
    // to bear being called twice.
    conversion.tally.refuseAtClose = [&checks, &plans, limits] {
      for (std::size_t p = 0; p < plans.size(); ++p)
        if (!ArtworkWarnings({plans[p].layer, limits, checks[p].Finish()}).empty()) return true;
      return false;
    };
  }
  std::vector<LayerOutcome> outcomes;
  const MemoryMode mode = RunLayeredPhase(run, plans, conversion.target, line.merge,
                                          conversion.again, checked, outcomes);
  conversion.tally.refuseAtClose = nullptr;  // its checks end here
  artwork.clear();
  for (std::size_t p = 0; p < plans.size(); ++p) {
    // outcomes is read by the plan's position, so RunLayeredPhase has to leave one entry for each
    // plan, in the same order.
    layers[p].cells = outcomes[p].cells;
    layers[p].rectLines = outcomes[p].rectLines;
    layers[p].clippedCells = outcomes[p].clippedCells;
    artwork.push_back({plans[p].layer, limits, checks[p].Finish()});
  }
  return mode;
}

}  // namespace pixtrace
