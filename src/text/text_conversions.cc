/*
 * Turns integers into decimal or hexadecimal text, and hexadecimal text into integers: HexValue
 * gathers digits and sign into 32 bits, and RadixValue then picks their 16-bit or 32-bit reading.
 */
#include "text/text_conversions.h"

#include "text/number_format.h"

namespace pixtrace {

std::string DecimalText(int32_t number) {
  std::string text = ListForm(number);
  text.pop_back();  // the trailing blank
  return text;
}

std::string HexText(int32_t number) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  uint32_t bits = static_cast<uint32_t>(number);
  std::string text;
  // Runs once even for 0, which so gives "0" and not an empty text.
  do {
    text.insert(text.begin(), kDigits[bits & 15]);
    bits >>= 4;
  } while (bits != 0);
  return text;
}

int32_t RadixValue(uint32_t bits) {
  if ((bits >> 16) == 0) return static_cast<int16_t>(bits);
  return static_cast<int32_t>(bits);
}

std::optional<int32_t> HexValue(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint64_t value = 0;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      break;
    }
    anyDigit = true;
    value = value * 16 + static_cast<uint64_t>(digit);
    // Checked at each digit, so the value stays below 2^36 and cannot wrap, however long the text.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  if (!anyDigit) return std::nullopt;
  // The sign acts on the 32-bit value first, as two's complement.
  uint32_t bits = static_cast<uint32_t>(value);
  // Negating before RadixValue matters: "-FFFF" becomes FFFF0001 and so -65535, where FFFF read
  // first as -1 would give 1.
  if (negative) bits = 0u - bits;
  return RadixValue(bits);
}

}  // namespace pixtrace
