/*
 * Translates layers between the command line's text and numbers, using the standard layer names in
 * both directions.
 */
#include "cli/layer_text.h"

#include <cctype>

#include "dialog/settings_rules.h"
#include "model/run_settings.h"
#include "model/standard_layers.h"
#include "text/answer_parse.h"

namespace pixtrace {

std::variant<int16_t, std::string> LayerOfText(std::string_view text) {
  // Names are tried first; 0 means that the text is no standard name.
  if (const int named = FindStandardLayer(text); named != 0) return static_cast<int16_t>(named);
  const NumberAnswer answer = ParseInt16Answer(text);
  RunSettings settings;
  const auto layer = static_cast<int16_t>(answer.value);
  // SetLayer works on throwaway settings, just to apply the dialog's range rule. The contour layer
  // needs its own test.
  if (answer.status == AnswerStatus::ok && SetLayer(settings, layer) && layer != kContourLayer)
    return layer;
  // A text that starts with a letter was probably meant as a name, so the refusal mentions names
  // too.
  if (!text.empty() && std::isalpha(static_cast<unsigned char>(text[0])) != 0)
    return std::string(
        "a layer number 1..255 except 199 (the contour layer) or a layer name of the layout "
        "editor such as Top, Bottom, tPlace or tStop");
  return std::string("a layer number 1..255 except 199 (the contour layer)");
}

std::string LayerShown(int layer) {
  const std::string name = StandardLayerName(layer);
  return name.empty() ? std::to_string(layer) : std::to_string(layer) + " (" + name + ")";
}

}  // namespace pixtrace
