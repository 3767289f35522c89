#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// How numbers are spelled: the list form (sign position, digits, one trailing
// blank) and numeric and text fields of format texts.

namespace pixtrace {

// The 13-character field of every script coordinate.
inline constexpr std::string_view kCoordField = "######.######";

// List form with its trailing blank: 198 -> " 198 ", -5 -> "-5 ".
std::string ListForm(int32_t number);
// List form of a single: 600 -> " 600 ", 1/600 -> " 1.666667E-03 ".
std::string ListForm(float number);

// The whole format text with `value` in its numeric field: literals before,
// the field (with the "%" overflow mark where it does not fit), literals after.
std::string FormatNumber(std::string_view formatText, double value);
// The whole format text with `text` in its text field ("\ \": 3 wide).
std::string FormatText(std::string_view formatText, std::string_view text);

// Appends `value` in CoordField to `out`: the fast form of
// FormatNumber(kCoordField, value), byte for byte the same. Returns the
// number of characters appended (13, or more on overflow). `out` must have
// room for 32 characters.
int AppendCoordField(char* out, double value);

// Whether the `size` characters of a CoordField at `field` hold the
// overflow mark "%": only a field wider than CoordField can (a number that
// does not fit, or no number).
inline bool CoordFieldMarked(const char* field, int size) {
  return size > static_cast<int>(kCoordField.size()) &&
         std::memchr(field, '%', static_cast<std::size_t>(size)) != nullptr;
}

}  // namespace pixtrace
