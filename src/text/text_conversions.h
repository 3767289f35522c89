#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pixtrace {

// List form without the trailing blank: 198 -> " 198", -5 -> "-5".
std::string DecimalText(int32_t number);
// Upper-case hexadecimal without leading zeros; negatives as 8 digits of
// their two's complement.
std::string HexText(int32_t number);
// The number of "&H" followed by `text`: digits after an optional sign, read
// up to the first other character. A 32-bit value whose high 16 bits are 0
// counts as a signed 16-bit number. No digit at the start, or more than
// 32 bits: no valid number.
std::optional<int32_t> HexValue(std::string_view text);
// The value of &H or &O digits whose 32 bits are `bits`: the low 16 bits as
// a signed 16-bit number when the high 16 bits are 0, else the 32-bit value.
int32_t RadixValue(uint32_t bits);

}  // namespace pixtrace
