#pragma once

#include <array>
#include <string_view>

#include "base/error_number.h"

namespace pixtrace {

// The text of each error number 0..76.
const std::array<std::string_view, 77>& MessageTable();

// The text of `number`. A number outside the table does not occur; should
// one ever come, it reads as "Internal error" rather than past the table.
std::string_view MessageText(ErrorNumber number);

}  // namespace pixtrace
