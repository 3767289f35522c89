#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace pixtrace {

// The options of a run that draws several layers. Each Take returns what
// the value must be when it is refused (the text after "--NAME takes "),
// nullopt when taken.

// --layer LAYERS: one layer or several, separated by commas.
std::optional<std::string> TakeLayers(CommandLine& line, std::string_view value);
// --draw SELECTION=LAYERS, repeatable.
std::optional<std::string> TakeDraw(CommandLine& line, std::string_view value);
// --grow LAYER=AMOUNT, repeatable; AMOUNT a length with its unit.
std::optional<std::string> TakeGrow(CommandLine& line, std::string_view value);
std::optional<std::string> TakeNoMirror(CommandLine& line, std::string_view value);
std::optional<std::string> TakeKeepSilk(CommandLine& line, std::string_view value);

// The layers the run draws, in the order of their sections: those of
// --layer, then those of each --draw; the default layer when none is given.
std::vector<int16_t> DrawnLayers(const CommandLine& line);

// Whether any of the options above beyond a single --layer was given.
bool HasLayerOptions(const CommandLine& line);

// The usage error of the layers taken together (a layer given twice, a
// --grow of a layer not drawn), without "pixtrace: "; empty when none.
std::string LayerOptionsError(const CommandLine& line);

// A length with its unit (mm, mil, inch or mic, any case), a sign allowed,
// in mm; nullopt without a unit or a number.
std::optional<double> SignedLengthMm(std::string_view text);

}  // namespace pixtrace
