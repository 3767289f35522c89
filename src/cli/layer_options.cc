/*
 * Reads the options of a run that draws several layers into a CommandLine and checks them against
 * each other. Each parser splits its value, has LayerOfText judge the layers, and changes the
 * CommandLine only after the whole value is accepted. DrawnLayers then joins the layers into one
 * ordered list, which LayerOptionsError searches for repeats and for a --grow without a drawn
 * layer. That check belongs after the last option is taken, as a --grow may stand before the
 * option that names its layer.
 */
#include "cli/layer_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>
#include <variant>

#include "base/ascii_case.h"
#include "cli/layer_text.h"
#include "cli/value_text.h"
#include "model/grid_unit.h"
#include "model/run_settings.h"

namespace pixtrace {

namespace {

// The layers of a comma-separated list, or the refusal of the first that
// is none.
std::variant<std::vector<int16_t>, std::string> LayerList(std::string_view text) {
  // On success the list holds at least one layer, since an item is read before the end is tested.
  // Two commas in a row, or one at the end, hand LayerOfText an empty text.
  std::vector<int16_t> layers;
  for (;;) {
    const std::size_t comma = text.find(',');
    std::variant<int16_t, std::string> layer = LayerOfText(text.substr(0, comma));
    if (auto* refusal = std::get_if<std::string>(&layer)) return std::move(*refusal);
    layers.push_back(std::get<int16_t>(layer));
    if (comma == std::string_view::npos) return layers;
    text.remove_prefix(comma + 1);
  }
}

constexpr const char* kDrawAccepts =
    "SELECTION=LAYERS, a selection (a value 0..ff, $1f, black, white or #RRGGBB, or dark or "
    "light) and layers by number or name, separated by commas";
constexpr const char* kGrowAccepts =
    "LAYER=AMOUNT, a layer and a length with its unit (mm, mil, inch or mic; negative "
    "shrinks), such as tStop=0.05mm";

}  // namespace

std::optional<std::string> TakeLayers(CommandLine& line, std::string_view value) {
  auto layers = LayerList(value);
  if (auto* refusal = std::get_if<std::string>(&layers)) {
    // Only a value with a comma gets the hint about lists; a single layer keeps the plain refusal.
    if (value.find(',') == std::string_view::npos) return *refusal;
    return *refusal + ", each of a list separated by commas";
  }
  // A second --layer replaces the list of the first, whereas --draw and --grow add up.
  line.layers = std::get<std::vector<int16_t>>(std::move(layers));
  // Keeps the single layer in step with the list; front() is valid because LayerList gives no
  // empty list.
  line.layer = line.layers.front();
  return std::nullopt;
}

std::optional<std::string> TakeDraw(CommandLine& line, std::string_view value) {
  // The first equals sign divides the value: "dark=21,22" gives the selection "dark" and the
  // layers 21 and 22.
  const std::size_t equals = value.find('=');
  if (equals == std::string_view::npos) return kDrawAccepts;
  DrawRequest request;
  DrawSelection& selection = request.selection;
  selection.text = std::string(value.substr(0, equals));
  // Only the comparison with dark and light uses the lower-case copy; selection.text keeps the
  // spelling as given for the summary.
  const std::string lower = LowerCase(selection.text);
  if (lower == "dark") {
    selection.kind = DrawSelection::Kind::dark;
  } else if (lower == "light") {
    selection.kind = DrawSelection::Kind::light;
  } else if (std::optional<ValueChoice> choice = ValueChoiceOfText(selection.text)) {
    // The kind needs no setting here, as a DrawSelection starts out as Kind::value.
    selection.value = *choice;
  } else {
    return kDrawAccepts;
  }
  auto layers = LayerList(value.substr(equals + 1));
  if (auto* refusal = std::get_if<std::string>(&layers))
    return std::string(kDrawAccepts) + "; each layer " + *refusal;
  request.layers = std::get<std::vector<int16_t>>(std::move(layers));
  line.draws.push_back(std::move(request));
  return std::nullopt;
}

std::optional<double> SignedLengthMm(std::string_view text) {
  const std::string lower = LowerCase(text);
  for (const GridUnit gridUnit : {GridUnit::mic, GridUnit::mm, GridUnit::mil, GridUnit::inch}) {
    const std::string_view unit = UnitName(gridUnit);
    const double mm = MillimetresPerUnit(gridUnit);
    if (!std::string_view(lower).ends_with(unit)) continue;
    std::string_view number = std::string_view(lower).substr(0, lower.size() - unit.size());
    // std::from_chars takes a minus sign but no plus sign, so the plus is removed first.
    if (number.starts_with('+')) number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The number must fill all the text before the unit, so "0.05 mm" is refused for its space.
    // from_chars also reads "inf" and "nan", which the finite test turns away.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
        !std::isfinite(value))
      return std::nullopt;
    return value * mm;
  }
  return std::nullopt;
}

std::optional<std::string> TakeGrow(CommandLine& line, std::string_view value) {
  const std::size_t equals = value.find('=');
  if (equals == std::string_view::npos) return kGrowAccepts;
  std::variant<int16_t, std::string> layer = LayerOfText(value.substr(0, equals));
  if (auto* refusal = std::get_if<std::string>(&layer))
    return std::string(kGrowAccepts) + "; the layer " + *refusal;
  const std::optional<double> mm = SignedLengthMm(value.substr(equals + 1));
  if (!mm) return kGrowAccepts;
  // Both forms are kept: the millimetres for the drawing, the text as typed for the summary.
  line.grows.push_back({std::get<int16_t>(layer), *mm, std::string(value.substr(equals + 1))});
  return std::nullopt;
}

// Takes the value only to share the other parsers' signature; it is ignored and the option is
// never refused.
std::optional<std::string> TakeNoMirror(CommandLine& line, std::string_view) {
  line.mirror = false;
  return std::nullopt;
}

std::optional<std::string> TakeKeepSilk(CommandLine& line, std::string_view) {
  line.keepSilk = true;
  return std::nullopt;
}

// Repeats stay in the list for LayerOptionsError to find. ConvertByLayers pairs its rules with
// this list by position, so the order may not change on one side alone.
std::vector<int16_t> DrawnLayers(const CommandLine& line) {
  std::vector<int16_t> layers = line.layers;
  for (const DrawRequest& draw : line.draws)
    layers.insert(layers.end(), draw.layers.begin(), draw.layers.end());
  // Reached with an empty list only when neither --layer nor --draw named a layer, so the result
  // is never empty. With --draw alone the default layer is not added.
  if (layers.empty()) layers.push_back(line.layer.value_or(RunSettings().layer));
  return layers;
}

// Wider than DrawsByLayers: here switching off the mirroring or keeping the silk counts even if
// nothing else was asked for.
bool HasLayerOptions(const CommandLine& line) {
  return line.layers.size() > 1 || !line.draws.empty() || !line.grows.empty() || !line.mirror ||
         line.keepSilk;
}

std::string LayerOptionsError(const CommandLine& line) {
  const std::vector<int16_t> layers = DrawnLayers(line);
  // Looks for each layer among those before it: in 21, 22, 21 the third is found in the first two
  // and reported.
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (std::find(layers.begin(), layers.begin() + static_cast<std::ptrdiff_t>(i), layers[i]) !=
        layers.begin() + static_cast<std::ptrdiff_t>(i))
      return "layer " + LayerShown(layers[i]) +
             " is given twice: each layer is drawn once (with --layer or one --draw)";
  for (std::size_t i = 0; i < line.grows.size(); ++i) {
    const int16_t layer = line.grows[i].layer;
    if (std::find(layers.begin(), layers.end(), layer) == layers.end())
      return "--grow names layer " + LayerShown(layer) +
             ", which the run does not draw (give it with --layer or --draw)";
    // Compares only with earlier --grow options, so that an option does not match itself.
    for (std::size_t j = 0; j < i; ++j)
      if (line.grows[j].layer == layer)
        return "--grow is given twice for layer " + LayerShown(layer);
  }
  return std::string();
}

}  // namespace pixtrace
