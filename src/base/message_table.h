#pragma once

#include <array>
#include <string_view>

namespace pixtrace {

// The text of each error number 0..76.
const std::array<std::string_view, 77>& MessageTable();

}  // namespace pixtrace
