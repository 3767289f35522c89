#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace pixtrace {

// A layer as the command line gives it: a standard name of the layout
// editor (tPlace, Bottom, ..., any case) or a number as the dialog reads
// it, 1..255 except 199 (the contour layer). Otherwise what a layer must
// be, for the option's message ("--layer takes ..., not 'x'").
std::variant<int16_t, std::string> LayerOfText(std::string_view text);

// The layer for the summary: "21 (tPlace)", or "198" for one without a name.
std::string LayerShown(int layer);

}  // namespace pixtrace
