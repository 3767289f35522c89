#pragma once

#include <optional>
#include <string_view>

#include "picture/selection.h"

namespace pixtrace {

// A pixel value as --value takes it: hex digits 0..ff read as the dialog
// reads them ("1f", "$1f"), or black, white or #RRGGBB; nullopt for any
// other text.
std::optional<ValueChoice> ValueChoiceOfText(std::string_view text);

}  // namespace pixtrace
