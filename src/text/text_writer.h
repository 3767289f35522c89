#pragma once

#include <cstdint>
#include <string_view>

#include "io/destination.h"

// Writing items to a destination: texts, numbers in list form and format
// texts with one field, each followed by its separator. The fitting rule and
// the print-zone limit apply on the console only.

namespace pixtrace {

void WriteText(Destination& out, std::string_view text, Separator separator);
// Integers (16 and 32 bits alike) and single-precision numbers in list form.
void WriteNumber(Destination& out, int32_t number, Separator separator);
void WriteNumber(Destination& out, float number, Separator separator);
// A format text with one numeric field ("######.######", "###").
void WriteFormatted(Destination& out, std::string_view formatText, double value,
                    Separator separator);
// A format text with one text field ("\ \").
void WriteFormatted(Destination& out, std::string_view formatText, std::string_view text,
                    Separator separator);
// Writes only the separator.
void WriteSeparator(Destination& out, Separator separator);

}  // namespace pixtrace
