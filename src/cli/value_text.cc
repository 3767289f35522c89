#include "cli/value_text.h"

#include <cctype>
#include <string>

#include "base/ascii_case.h"
#include "dialog/settings_rules.h"
#include "model/run_settings.h"
#include "text/text_conversions.h"

namespace pixtrace {

namespace {

bool IsHexDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::optional<ValueChoice> ValueChoiceOfText(std::string_view text) {
  ValueChoice choice;
  choice.text = std::string(text);
  const std::string lower = LowerCase(choice.text);
  if (lower == "black" || lower == "white") {
    choice.kind = ValueChoice::Kind::nearest;
    choice.rgb = lower == "black" ? 0x000000 : 0xFFFFFF;
  } else if (lower.size() == 7 && lower[0] == '#' && IsHexDigits(lower.substr(1))) {
    choice.kind = ValueChoice::Kind::nearest;
    choice.rgb = static_cast<uint32_t>(std::stoul(lower.substr(1), nullptr, 16));
  } else {
    // Hex digits and nothing else, read as the dialog reads them, after the
    // "$" the program writes values with; a value the dialog would replace
    // by 0 is refused.
    const std::string_view digits = text.starts_with('$') ? text.substr(1) : text;
    RunSettings settings;
    if (!IsHexDigits(digits) || !SetColorFilter(settings, HexValue(digits))) return std::nullopt;
    choice.kind = ValueChoice::Kind::index;
    choice.index = settings.colorFilter;
  }
  return choice;
}

}  // namespace pixtrace
